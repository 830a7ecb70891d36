// SPDX-License-Identifier: MIT
// gvrun --check: the checker over script files, reported as compilers report.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Checks each file and prints its findings to out, one per line, then a summary line to
// err when there were findings. Returns 0 when no file has errors, 1 when one has, and
// 2 when a file cannot be read (reported on err; the other files are still checked).
int CheckFiles(const std::vector<std::string>& files, std::FILE* out, std::FILE* err);
