/*
 * Compiles the table sources of the source tree into one ConfigPB table for tests to read, copy or
 * damage.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "game/datatable/TableTool.h"

// The shipped table, compiled from content/DataTable/*.json the way the build does.
namespace datatabletest {

inline std::filesystem::path SourceDir() {
  return STACKWORKS_SOURCE_DIR;
}

inline std::vector<std::filesystem::path> ShippedJsonFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(SourceDir() / "content" / "DataTable"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // directory_iterator gives files in no fixed order; sorting keeps the compile order the same on
  // every machine.
  std::sort(files.begin(), files.end());
  return files;
}

inline ConfigPB::Table ShippedTable() {
  ConfigPB::Table table;
  std::string error;
  // A failure is recorded and the table returned as it stands.
  EXPECT_TRUE(game::TableTool::CompileFiles(ShippedJsonFiles(), &table, &error)) << error;
  return table;
}

}  // namespace datatabletest
