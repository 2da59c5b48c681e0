#pragma once
// Headers of every test translation unit, compiled once.
#include "core_pch.h"

#include <gtest/gtest.h>
