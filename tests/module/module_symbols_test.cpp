// What the built module shows the host: exactly its three entry points, and a library that really
// leaves the process when the host unloads it.
#include "tests/module/module_fixture.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace moduletest
{
namespace
{
// The names of the symbols the ELF file defines in its dynamic symbol table (what dlsym can find).
std::set<std::string> exportedSymbols(const std::filesystem::path& file)
{
    // Reads the whole file into memory; every offset below indexes into this image.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string image = bytes.str();
    std::set<std::string> names;
    // Anything shorter than a header, without the ELF magic, or not 64-bit is reported and gives
    // an empty set.
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
    {
        ADD_FAILURE() << file << " is no 64-bit ELF file";
        return names;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](std::size_t index)
    {
        Elf64_Shdr s;
        // Section header number index sits at e_shoff plus index times e_shentsize.
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
        {
            continue;
        }
        // A dynamic symbol section's sh_link is the index of its string table.
        const Elf64_Shdr strings = section(symbols.sh_link);
        // Stops before a partial entry at the end of the section.
        for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size;
             offset += sizeof(Elf64_Sym))
        {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + symbols.sh_offset + offset, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Keeps named symbols that are defined here and bound globally, weakly or uniquely.
            // This leaves out locals and imports from other libraries.
            if (sym.st_shndx != SHN_UNDEF && sym.st_name != 0 &&
                (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE))
            {
                names.insert(image.data() + strings.sh_offset + sym.st_name);
            }
        }
    }
    return names;
}

bool isLoaded(const std::filesystem::path& file)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. The dlclose drops
    // the reference this call added.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
    {
        ::dlclose(handle);
    }
    return handle != nullptr;
}
} // namespace

TEST(ModuleSymbols, TheModuleExportsItsEntryAndNothingElse)
{
    EXPECT_EQ(kModulePath.filename(), "Kestrin.aip");
    // Exactly these three: any other exported name fails the test.
    EXPECT_EQ(exportedSymbols(kModulePath),
              (std::set<std::string>{"PluginMain", "hdicoreDylibLoaded", "hdicoreDylibUnloading"}));
}

TEST_F(ModuleTest, QuittingUnloadsTheModuleAndARestartLoadsItAfresh)
{
    const auto installed = newSession().pluginsFolder() / "Kestrin.aip";
    session().start();
    EXPECT_TRUE(isLoaded(installed));
    session().quit();
    EXPECT_FALSE(isLoaded(installed)) << "the module stayed in the process after the host unloaded it";

    // A second session on the same root loads the module again.
    started();
    EXPECT_TRUE(isLoaded(installed));
    EXPECT_EQ(items("Objects Paths Popup"), std::vector<std::string>{"Kestrin"}) << host().dump();
    session().quit();
    EXPECT_FALSE(isLoaded(installed));
}
} // namespace moduletest
