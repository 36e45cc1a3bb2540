// Helpers for table-driven tests: any case struct with a `name` member gets readable test names
// (caseName, the name generator) and readable failure output (PrintTo) instead of a byte dump.
// GoogleTest finds PrintTo by argument-dependent lookup, so a test file brings both into the
// namespace of its case structs: `using tabletest::caseName; using tabletest::PrintTo;`.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tabletest {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace tabletest
