#pragma once

// xcb/xkb.h names a struct member "explicit", which C++ reserves; every C++ file takes it from here.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
