// ToolFiles.h - a test fixture that hands out file names of the running test and removes
// the files afterwards.
#ifndef KORUTIL_TESTS_TOOLS_TOOLFILES_H
#define KORUTIL_TESTS_TOOLS_TOOLFILES_H

#include "tests/tools/CatalogFixtures.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <vector>

class ToolFiles : public ::testing::Test {
protected:
  void TearDown() override {
    for (const std::string& file : m_files) std::remove(file.c_str());
  }

  // A file name of this test, removed afterwards.
  std::string File(const std::string& suffix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("tools-") + info->name() + "-" + std::to_string(m_files.size()) + "-" + suffix;
    m_files.push_back(name);
    return name;
  }

  // The README's pump catalogue stored in a form.
  std::string Pump(bool swap = false, bool encoded = false) {
    DeviceTable table;
    MakePumpCatalog(table);
    const std::string path = File("pump.bin");
    EXPECT_TRUE(StoreCatalog(path, table, swap, encoded));
    return path;
  }

  // korutil's JSON output as a document; text that is not JSON fails the test and gives a
  // null document.
  static rapidjson::Document Json(const std::string& text) {
    rapidjson::Document json;
    json.Parse(text.c_str(), text.size());
    EXPECT_FALSE(json.HasParseError()) << "not JSON at byte " << json.GetErrorOffset() << ":\n"
                                       << text;
    return json;
  }

  std::vector<std::string> m_files;
};

#endif
