#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace quorvel::x11 {

// A reply of xcb, freed with free() as xcb asks.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The atom of that name, made when the server does not know it yet; XCB_NONE when the server fails.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name);

} // namespace quorvel::x11
