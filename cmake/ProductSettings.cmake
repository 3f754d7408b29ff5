# The product's build settings in one place. Every value can be overridden with -D at configure time.
set(KESTRIN_PRODUCT_NAME "Kestrin" CACHE STRING "productName")
set(KESTRIN_PRODUCT_VERSION "16.0.9.2" CACHE STRING "productVersion")
set(KESTRIN_PRODUCT_VERSION_NUMBER "16.092" CACHE STRING "productVersionNumber")
set(KESTRIN_PRODUCT_MAJOR_VERSION "16" CACHE STRING "productMajorVersion")
set(KESTRIN_PRODUCT_CODE "KSTN" CACHE STRING "productCode")
set(KESTRIN_TARGET_HOST_MAJOR_VERSION "20" CACHE STRING "targetHostMajorVersion")
set(KESTRIN_UPDATE_SERVER_ADDRESS "https://updates.quazel.example" CACHE STRING "updateServerAddress")
set(KESTRIN_MAKER_SITE_ADDRESS "https://www.quazel.example/" CACHE STRING "makerSiteAddress")
set(KESTRIN_SUPPORT_PAGE_ADDRESS "https://www.quazel.example/support/" CACHE STRING "supportPageAddress")
set(KESTRIN_DOCUMENTATION_PAGE_ADDRESS "https://www.quazel.example/docs/kestrin/" CACHE STRING "documentationPageAddress")
set(KESTRIN_DOWNLOADS_PAGE_ADDRESS "https://www.quazel.example/downloads/" CACHE STRING "downloadsPageAddress")
set(KESTRIN_SUPPORT_EMAIL_ADDRESS "support@quazel.example" CACHE STRING "supportEmailAddress")
set(KESTRIN_MAKER_SITE_NAME "quazel.example" CACHE STRING "makerSiteName")
set(KESTRIN_KIT_SITE_ADDRESS "https://www.hotdoor.com/" CACHE STRING "kitSiteAddress")
set(KESTRIN_RIGHTS_LINE "Copyright 2026 Quazel. All rights reserved." CACHE STRING "rightsLine")

# The plug-in's generated headers (these settings, its picture ids) are found through this target;
# the framework never includes them.
set(KESTRIN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/productSettings.h.in ${KESTRIN_GENERATED_DIR}/productSettings.h @ONLY)
add_library(kestrin_settings INTERFACE)
target_include_directories(kestrin_settings INTERFACE ${KESTRIN_GENERATED_DIR})
