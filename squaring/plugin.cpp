#include "squaring/plugin.h"
