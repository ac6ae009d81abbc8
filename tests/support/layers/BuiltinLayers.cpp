// Every framework object a test makes has the built-in layers, as the application's has: the
// layers join at the start of the run, before any test makes one.
#include <gtest/gtest.h>

#include "BuiltinControls.h"

namespace {

class BuiltinLayers : public ::testing::Environment {
public:
    void SetUp() override { DuiLoom::RegisterBuiltinControls(); }
};

::testing::Environment* const g_pBuiltinLayers = ::testing::AddGlobalTestEnvironment(new BuiltinLayers);

}  // namespace
