#pragma once
// Headers of every test translation unit, compiled once.
#include "core_pch.h"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
