/*
 * Builds NumberMarks from the default QLocale's decimal point and group separator.
 */
#include "forms/user_numbers.h"

#include <QLocale>

NumberMarks UserNumberMarks() {
  QLocale locale;
  if (locale.language() == QLocale::C) return {};
  return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}
