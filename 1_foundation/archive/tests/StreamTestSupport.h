#pragma once
// Helpers of the archive tests: streams over byte arrays, and the text of a thrown exception.

#include "StreamBytes.h"

#include "archive/ArchiveException.h"
#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/VersionException.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace archive_test {

// The what() of the exception the function throws, or "no exception".
template<class F> std::string failure(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "no exception";
}

// The code of the archive_exception the function throws, or -1.
template<class F> int codeOf(F &&f)
{
    try {
        f();
    } catch (const Archive::archive_exception &e) {
        return e.code();
    }
    return -1;
}

// Checks that the function refuses a file as too new, naming both versions.
template<class F>::testing::AssertionResult refusesNewerFile(F &&f, uint16_t supported, uint16_t found)
{
    try {
        f();
    } catch (const version_exception &e) {
        if (std::string(e.what()) == "File version too new" && e.supportedVersion() == supported &&
            e.fileVersion() == found)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << e.what() << " with versions " << e.supportedVersion() << " and " << e.fileVersion();
    } catch (const std::exception &e) {
        return ::testing::AssertionFailure() << "another failure: " << e.what();
    }
    return ::testing::AssertionFailure() << "a newer file must be refused";
}

} // namespace archive_test
