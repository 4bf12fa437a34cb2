#pragma once

#include <spng.h>

namespace quilbrix {

// The functions of libspng that this program calls, found in the library the
// first time a PNG picture is read or written. A run that handles BMP
// pictures only never loads libspng, nor zlib beneath it: starting the
// program costs the system's loader the C library alone.
struct SpngFunctions {
    decltype(&spng_ctx_new) ctx_new = nullptr;
    decltype(&spng_ctx_free) ctx_free = nullptr;
    decltype(&spng_set_chunk_limits) set_chunk_limits = nullptr;
    decltype(&spng_set_png_stream) set_png_stream = nullptr;
    decltype(&spng_get_ihdr) get_ihdr = nullptr;
    decltype(&spng_decoded_image_size) decoded_image_size = nullptr;
    decltype(&spng_decode_image) decode_image = nullptr;
    decltype(&spng_decode_row) decode_row = nullptr;
    decltype(&spng_decode_chunks) decode_chunks = nullptr;
    decltype(&spng_get_row_info) get_row_info = nullptr;
    decltype(&spng_get_plte) get_plte = nullptr;
    decltype(&spng_get_trns) get_trns = nullptr;
    decltype(&spng_set_option) set_option = nullptr;
    decltype(&spng_set_ihdr) set_ihdr = nullptr;
    decltype(&spng_encode_image) encode_image = nullptr;
    decltype(&spng_get_png_buffer) get_png_buffer = nullptr;
};

// Loads the library file `name` and finds every function in it. Throws
// Error "Les images PNG demandent la bibliothèque « <name> », qui ne peut
// être chargée : <the system's reason>" when the library or one of its
// functions is missing. A library loaded stays loaded.
SpngFunctions loadSpng(const char* name);

// The functions of the libspng the program was built with, loaded once, the
// first time they are asked for. Errors as loadSpng's, at every call until
// the library loads.
const SpngFunctions& spng();

} // namespace quilbrix
