// SPDX-License-Identifier: MIT
/* The built-in default icon image, compiled into gvrun, the launcher stubs and the builder. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The 744-byte, 32 x 32, 16-colour icon image that begins with the icon signature. It
   lives in a section of its own, which the linker places among the read-only data after
   the code, so that in gvrun it lies beyond the builder's search start (278528) and in the
   stubs beyond 2048. A built program's builder overwrites these bytes in the file; a
   program that wants the patched picture must read them through a volatile view, or the
   compiler hands it the initialiser below instead of the bytes loaded from the file. */
extern const unsigned char gv_default_icon_image[744];

#ifdef __cplusplus
}
#endif
