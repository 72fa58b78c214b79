#include "cells/date_serial.h"

#include <gtest/gtest.h>

namespace quorex {
namespace {

TEST(DateSerialTest, SerialsAcrossLeapYearsAndTheEpoch) {
  struct Case {
    int64_t year, month, day;
    int64_t serial;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},     {1900, 1, 1, 2},      {1900, 2, 28, 60},
      {1900, 3, 1, 61},      // 1900 has no 29 February
      {1904, 2, 29, 1521},   {2000, 2, 29, 36585},  {2100, 3, 1, 73110},  {2026, 12, 25, 46381},
      {1, 1, 1, -693593},    {9999, 12, 31, 2958465}, {1800, 1, 1, -36522},
      {2024, 14, 1, 45689},  // months carry into the years
      {2024, 0, 1, 45261},   {2024, 3, 0, 45351},  // day 0 is the month's last day before
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialOfDate(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month;
    if (c.month >= 1 && c.month <= 12 && c.day >= 1) {
      const std::optional<CivilDate> back = DateOfSerial(static_cast<Real>(c.serial) + 0.75L);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->year, c.year);
      EXPECT_EQ(back->month, c.month);
      EXPECT_EQ(back->day, c.day);
    }
  }
  EXPECT_FALSE(SerialOfDate(10000, 1, 1));
  EXPECT_FALSE(SerialOfDate(0, 12, 31));
  EXPECT_FALSE(DateOfSerial(3e6L));
  EXPECT_FALSE(DateOfSerial(-1e6L));
  // Day -1 is 29 December 1899: a serial below 0 lies before the epoch.
  EXPECT_EQ(DateOfSerial(-0.5L)->day, 29);
  EXPECT_EQ(WeekdayOfSerial(0), 6);  // a Saturday
  EXPECT_EQ(WeekdayOfSerial(1), 0);  // a Sunday
  EXPECT_EQ(WeekdayOfSerial(-1), 5);
}

TEST(DateSerialTest, TextsOfEveryStyle) {
  const Real serial = 46381 + (14 * 3600 + 30 * 60 + 5) / 86400.0L;  // 2026-12-25 14:30:05
  const char* texts[] = {"2026-12-25", "25/12/2026", "12/25/2026",      "25.12.2026",
                         "14:30:05",   "2026-12-25 14:30", "14:30"};
  for (int style = 0; style < DateStyles; ++style) {
    EXPECT_EQ(DateText(serial, static_cast<DateStyle>(style)), texts[style]) << style;
  }
  // A time a hair before midnight rounds to the next day's 00:00:00.
  EXPECT_EQ(DateText(46381.9999999L, DateStyle::IsoDateTime), "2026-12-26 00:00");
  EXPECT_EQ(DateText(0, DateStyle::Iso), "1899-12-30");
  EXPECT_FALSE(DateText(1e7L, DateStyle::Iso));
}

}  // namespace
}  // namespace quorex
