#pragma once
// A headless engine whose asset database reads from a fresh temporary folder, so tests can write
// scenes and prefabs of their own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "support/headless_fixture.h"

class TempAssetsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::string templ = (std::filesystem::temp_directory_path() / "kivo-assets-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        m_Dir = templ;
        m_SavedRoots = engine::AssetDatabase::Roots();
        engine::AssetDatabase::SetRoots({m_Dir});
        engine::AssetDatabase::ClearCache();
    }
    void TearDown() override {
        engine::AssetDatabase::ClearCache();
        engine::AssetDatabase::SetRoots(m_SavedRoots);
        std::filesystem::remove_all(m_Dir);
        HeadlessTest::TearDown();
    }
    /// Writes `text` to `relative` under the asset folder, making folders as needed.
    void WriteFile(const std::string& relative, const std::string& text) {
        auto p = std::filesystem::path(m_Dir) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    std::string m_Dir;
    std::vector<std::string> m_SavedRoots;
};
