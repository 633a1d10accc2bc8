#pragma once
// A headless engine whose asset database reads from a fresh temporary folder, so tests can write
// scenes and prefabs of their own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "support/headless_fixture.h"
#include "support/scratch_dir.h"

/// A fresh asset folder for one test: the asset database reads from it alone until this goes.
class ScratchAssetRoot {
public:
    explicit ScratchAssetRoot(const std::string& prefix)
        : m_Dir(MakeScratchDir(prefix)), m_SavedRoots(engine::AssetDatabase::Roots()) {
        engine::AssetDatabase::SetRoots({m_Dir.string()});
        engine::AssetDatabase::ClearCache();
    }
    ~ScratchAssetRoot() {
        engine::AssetDatabase::ClearCache();
        engine::AssetDatabase::SetRoots(m_SavedRoots);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    ScratchAssetRoot(const ScratchAssetRoot&) = delete;
    ScratchAssetRoot& operator=(const ScratchAssetRoot&) = delete;
    const std::filesystem::path& Dir() const { return m_Dir; }

private:
    std::filesystem::path m_Dir;
    std::vector<std::string> m_SavedRoots;
};

class TempAssetsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_Assets.emplace("kivo-assets");
        m_Dir = m_Assets->Dir().string();
    }
    void TearDown() override {
        m_Assets.reset();
        HeadlessTest::TearDown();
    }
    /// Writes `text` to `relative` under the asset folder, making folders as needed.
    void WriteFile(const std::string& relative, const std::string& text) {
        auto p = std::filesystem::path(m_Dir) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    std::optional<ScratchAssetRoot> m_Assets;
    std::string m_Dir;
};
