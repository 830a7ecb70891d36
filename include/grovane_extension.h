// SPDX-License-Identifier: MIT
/* The C interface between Visual Grovane and an extension library loaded by EXTERNAL.
 *
 * An extension library is a shared object that exports the four entries below with C
 * linkage, under exactly these names. Texts are UTF-8 and zero-terminated. Every call
 * comes from the program's user-interface thread and blocks the script until it returns.
 *
 *   EXTERNAL mylib.so,init text     loads the library and calls Init once
 *   MYWORD a,b,c                    calls CommandProc with the block "a\0b\0c\0..."
 *   %R = @MYWORD(x,y)               calls FuncProc with "x\0y\0...", then StatProc
 *
 * The argument block holds exactly *argumentLimit parameters (at least one), each
 * followed by a zero byte; a parameter the script left out is a lone zero byte, so a
 * library learns how many were given only from the empty ones. The block is
 * *bufferSize bytes long, parameters are cut so that the last zero byte stays inside it,
 * and it is valid only during the call: copy what you keep.
 *
 * Status values (CommandProc, StatProc): 0 is success, a negative value makes @OK()
 * false without an error, a positive value is a script error code that ends the run
 * (1 to 31 are the standard errors; 32 and above show "External command/function error N").
 *
 * A crash inside any entry (SIGSEGV, SIGBUS, SIGFPE, SIGILL or an escaping C++ exception)
 * becomes script error 27 and the program goes on; the library is never unloaded.
 */
#ifndef GROVANE_EXTENSION_H
#define GROVANE_EXTENSION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a copy of event the pending dialog event, which WAIT EVENT and @EVENT() return.
 * Call it on the thread that called you, during a call or from your own event handling;
 * a later event replaces one that the script has not read yet. */
typedef void (*GrovaneEventCallback)(const char *event);

/* Called once by EXTERNAL. window is the X11 window id of the program's main window, or
 * 0; callback raises events; init is the second parameter of EXTERNAL. Store how many
 * parameters each call receives in *argumentLimit and the block size in bytes in
 * *bufferSize. Returns the command word (at most 11 characters are used; the same word
 * names the function); an empty word means the library refuses to load (error 28). The
 * returned text must stay valid until Init returns. */
const char *Init(unsigned long window, GrovaneEventCallback callback, const char *init,
                 int32_t *argumentLimit, int32_t *bufferSize);

/* A script line that starts with the command word: returns the status. */
int32_t CommandProc(char *block);

/* A call @WORD(...): returns the result text, which must stay valid until the next call
 * into the library. StatProc is called right after it. */
const char *FuncProc(char *block);

/* The status of the last FuncProc call. */
int32_t StatProc(void);

#ifdef __cplusplus
}
#endif

#endif /* GROVANE_EXTENSION_H */
