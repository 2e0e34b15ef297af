// The window program's identity on the desktop: the icon embedded in every size the icon theme
// gets, and the desktop file name, which must be the name of the desktop entry that is
// installed, or task bars find neither the entry nor the icon.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "gui/ProgramIdentity.h"

namespace quillane {
namespace {

const std::vector<int> kIconSizes = {16, 32, 48, 64, 128, 256};

TEST(ProgramIdentity, SetsTheDesktopFileNameVersionAndIcon) {
  SetProgramIdentity("9.8.7");
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(kDesktopFileName));
  EXPECT_EQ(QGuiApplication::applicationVersion(), QStringLiteral("9.8.7"));
  EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), ProgramIcon().availableSizes());
}

TEST(ProgramIdentity, TheIconComesInEverySizeAndIsDrawn) {
  const QIcon icon = ProgramIcon();
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  ASSERT_EQ(sizes, kIconSizes);
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    // The rounded ground is opaque in the middle and leaves the corners clear.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 4)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  }
}

TEST(ProgramIdentity, TheDesktopFileNameIsTheInstalledEntrysName) {
  const std::filesystem::path data = QUILLANE_DATA_DIR;
  const std::string id = kDesktopFileName;
  EXPECT_TRUE(std::filesystem::exists(data / (id + ".desktop")));
  EXPECT_TRUE(std::filesystem::exists(data / (id + ".metainfo.xml")));
  EXPECT_TRUE(std::filesystem::exists(data / "icons" / (id + ".svg")));
}

}  // namespace
}  // namespace quillane
