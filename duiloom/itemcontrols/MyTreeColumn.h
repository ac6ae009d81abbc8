// MyTreeColumn: one column of the multi-column tree.
#pragma once

#include "TreeColumnFields.h"

struct MyTreeColumn : TreeColumnFields {};
