// The tetrahedral mapping of 3D tables checked against OpenColorIO's own .cube reader and CPU
// processor with tetrahedral interpolation: both must agree within one 16-bit code value.
#include "zentavo_objects/CubeLutReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#ifdef CORVANE_HAVE_OPENCOLORIO
#include <OpenColorIO/OpenColorIO.h>
namespace OCIO = OCIO_NAMESPACE;
#endif

namespace {

// A table that bends each channel and mixes them, so that interpolation errors show.
QByteArray gradedCube(int n)
{
    // The nested loops give the order a .cube file needs, with red changing fastest and blue
    // slowest. The size must be at least 2, as the lattice coordinates are divided by n - 1. The
    // three formulas stay within 0 to 1, so clamping in codeValue() does not hide differences
    // between table entries.
    QByteArray text = "TITLE \"Graded\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const double x = double(r) / (n - 1), y = double(g) / (n - 1), z = double(b) / (n - 1);
                const double out[3] = {std::pow(x, 2.2) * 0.8 + 0.2 * y, std::sqrt(y) * 0.7 + 0.3 * z * x,
                                       0.5 + 0.5 * std::sin(3.0 * z + x - y)};
                for (int c = 0; c < 3; ++c)
                    text += QByteArray::number(out[c], 'f', 6) + (c < 2 ? ' ' : '\n');
            }
    return text;
}

// Rounds to the nearest 16-bit code after clamping, so 0.5 becomes 32768 and anything above 1
// becomes 65535.
int codeValue(float v)
{
    return int(std::lround(double(std::clamp(v, 0.0f, 1.0f)) * 65535.0));
}

TEST(LutCrossCheckTest, TetrahedralMappingMatchesOpenColorIo)
{
#ifndef CORVANE_HAVE_OPENCOLORIO
    GTEST_SKIP() << "OpenColorIO (libopencolorio-dev) was not found when the tests were configured";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Size 2 is the smallest table, a single cell.
    for (int n : {2, 17, 33}) {
        SCOPED_TRACE(testing::Message() << "size " << n);
        const QString path = dir.filePath(QStringLiteral("graded%1.cube").arg(n));
        const QByteArray text = gradedCube(n);
        {
            // The inner block closes the file, which flushes it to disk before the two readers
            // open it by path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        CubeLutReader reader;
        const std::shared_ptr<ColourLutData> table = readColourLutFile(reader, path);
        ASSERT_TRUE(table) << reader.errorText().toStdString();

        // A raw configuration brings no colour management of its own, so the processor applies the
        // table file and nothing else.
        OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
        OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
        transform->setSrc(path.toStdString().c_str());
        transform->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
        transform->setDirection(OCIO::TRANSFORM_DIR_FORWARD);
        OCIO::ConstCPUProcessorRcPtr processor =
            config->getProcessor(transform)->getOptimizedCPUProcessor(OCIO::OPTIMIZATION_NONE);

        // A fixed seed per size gives the same pixels on each run, so a failure can be repeated.
        std::mt19937 random(n);
        std::uniform_int_distribution<int> code(0, 65535);
        int worst = 0;
        for (int i = 0; i < 20000; ++i) {
            // 16-bit pixels: random ones, and every tenth on a lattice plane or its edge.
            float rgb[3];
            for (float &c : rgb)
                c = float(code(random)) / 65535.0f;
            // For example, pixel 10 with size 17 sets green to 10/16 = 0.625, exactly on a plane
            // between two cells.
            if (i % 10 == 0)
                rgb[i % 3] = float(i % n) / float(n - 1);
            Rgbf ours;
            // Our mapping must run first, since applyRGB() overwrites its input with the result.
            table->apply({rgb[0], rgb[1], rgb[2]}, ours);
            processor->applyRGB(rgb);
            worst = std::max({worst, std::abs(codeValue(ours.red) - codeValue(rgb[0])),
                              std::abs(codeValue(ours.green) - codeValue(rgb[1])),
                              std::abs(codeValue(ours.blue) - codeValue(rgb[2]))});
        }
        EXPECT_LE(worst, 1) << "largest difference in 16-bit code values";
    }
#endif
}

} // namespace
