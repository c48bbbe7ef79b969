/*
 * Creates the main and settings forms through the application and destroys them, and drives a
 * combo box with the mouse as a person would.
 */
#include "support/settings_forms.h"

#include <QAbstractItemView>
#include <QTest>

#include "toolkit/application.h"

SettingsForms::SettingsForms() {
  Application->CreateForm(FormMain);
  Application->CreateForm(FormSetting);
}

SettingsForms::~SettingsForms() {
  Application->DestroyForms();
  // Nulls the globals so later code does not reach destroyed forms.
  FormMain = nullptr;
  FormSetting = nullptr;
}

void PickItem(QComboBox* combo, int index) {
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // A click sent before the popup is exposed would miss the item.
  QVERIFY(QTest::qWaitForWindowExposed(list->window()));
  const QPoint item = list->visualRect(list->model()->index(index, 0)).center();
  QTest::mouseMove(list->viewport(), item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
  QTRY_VERIFY(!list->isVisible());
}

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}
