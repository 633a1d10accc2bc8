#pragma once
// A fresh folder under the system temp directory, unique to this process and call, so tests that
// ctest runs in parallel never share (or delete) each other's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path MakeScratchDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "cannot make a temp folder " << templ;
    return templ;
}
