// The stores that the store tests run against, each made fresh in a test's
// own folder. A store whose database cannot be had here (a server that is
// not running) says why instead.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "portal/store/store.h"
#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {

struct StoreMaker {
  std::string name;  // a test name's suffix: letters and digits
  // A new, empty, migrated store in folder; nullptr with why set when this
  // kind of store cannot be made here.
  std::function<std::unique_ptr<Store>(const std::string& folder,
                                       std::string* why)>
      make;
  // True for a store on a database server that may be absent: its tests
  // are skipped then. The embedded store must always be made.
  bool mayBeAbsent = false;
};

// Every implementation; a new one adds its maker to the list in
// store_makers.cc.
std::vector<StoreMaker> storeMakers();

// A fixture of every store: store_ made fresh for each test, or the test
// skipped when its server is absent.
class EveryStoreTest : public ::testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override {
    std::string why;
    store_ = GetParam().make(folder_.path(), &why);
    if (!store_ && GetParam().mayBeAbsent) GTEST_SKIP() << why;
    ASSERT_TRUE(store_) << why;
  }

  TempFolder folder_;
  std::unique_ptr<Store> store_;
};

// Test names and messages show the store by its name.
inline void PrintTo(const StoreMaker& maker, std::ostream* out) {
  *out << maker.name;
}

}  // namespace ruvoreviv::portal::testing
