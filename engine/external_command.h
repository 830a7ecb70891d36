// SPDX-License-Identifier: MIT
// EXTERNAL, the engine's record of the loaded extension library and the calls into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/text.h"

class ScriptEngine;
namespace platform {
class ExtensionModule;
}

// The library loaded by the last EXTERNAL that got as far as calling Init: its entries,
// and the argument limit and block size Init gave. The engine keeps it across runs; a
// later EXTERNAL replaces it, and the library itself is never unloaded.
struct ExtensionLibrary {
    std::unique_ptr<platform::ExtensionModule> module;
    int32_t argumentLimit = 0;
    int32_t bufferSize = 0;

    ExtensionLibrary();
    ~ExtensionLibrary();
    // How many parameters or arguments a call passes: the limit, at least one.
    int32_t ParameterCount() const { return argumentLimit > 0 ? argumentLimit : 1; }
};

// The argument block of one call: bufferSize bytes (none when it is 0 or less), the
// parameters one after another, each followed by a zero byte. The bytes behind the
// last parameter are zero, which is how a parameter the script left out is stored, and
// one more zero byte lies behind the block, so that even an empty block reads as "".
// Allocating a block that does not fit in memory throws std::bad_alloc.
class ArgumentBlock {
  public:
    explicit ArgumentBlock(int32_t bufferSize);
    ~ArgumentBlock();
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;

    // Stores a parameter and its zero byte, cut (at a character boundary) so that the zero
    // byte still lies inside the block. False once the block is full.
    bool Add(std::string_view utf8);
    bool Full() const { return used_ >= capacity_; }
    char* Data() { return data_; }

  private:
    char* data_;
    size_t capacity_;
    size_t used_ = 0;
};

// Told the function keyword after every EXTERNAL (the empty text when no library is
// usable). The function evaluator's family installs it, since the engine cannot see the
// evaluator.
using ExtensionKeywordHook = void (*)(ScriptEngine& engine, TextView keyword);
void SetExtensionKeywordHook(ExtensionKeywordHook hook);

// Calls the function entry with block and then the status entry, and handles the status
// as every call does: the status flag is status >= 0, a positive status is the script
// error code, a fault is error 27. The result text goes into result.
void CallExtensionFunction(ScriptEngine& engine, ArgumentBlock& block, Text& result);
