// SPDX-License-Identifier: MIT
// The launcher stubs gvlaunch and gvlaunch16, carried in the builder as data.
#include "exebuilder/exe_builder.h"

// The stubs are linked (and stripped) before this file is compiled; the build passes their
// paths in GV_LAUNCH_PATH and GV_LAUNCH16_PATH.
#define GV_STRINGIFY2(x) #x
#define GV_STRINGIFY(x) GV_STRINGIFY2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    ".globl gv_launch_stub_begin\n.hidden gv_launch_stub_begin\ngv_launch_stub_begin:\n"
    ".incbin \"" GV_STRINGIFY(GV_LAUNCH_PATH) "\"\n"
    ".globl gv_launch_stub_end\n.hidden gv_launch_stub_end\ngv_launch_stub_end:\n"
    ".balign 16\n"
    ".globl gv_launch16_stub_begin\n.hidden gv_launch16_stub_begin\ngv_launch16_stub_begin:\n"
    ".incbin \"" GV_STRINGIFY(GV_LAUNCH16_PATH) "\"\n"
    ".globl gv_launch16_stub_end\n.hidden gv_launch16_stub_end\ngv_launch16_stub_end:\n"
    ".previous\n");

extern "C" const char gv_launch_stub_begin[], gv_launch_stub_end[];
extern "C" const char gv_launch16_stub_begin[], gv_launch16_stub_end[];

std::string_view LauncherStubImage(bool sixteenBit) {
    if (sixteenBit)
        return {gv_launch16_stub_begin, size_t(gv_launch16_stub_end - gv_launch16_stub_begin)};
    return {gv_launch_stub_begin, size_t(gv_launch_stub_end - gv_launch_stub_begin)};
}
