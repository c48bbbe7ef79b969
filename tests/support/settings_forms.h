#pragma once
// The main window and the settings dialog as the application creates them, and what a person does
// with the dialog's controls.
#include <QComboBox>
#include <QStringList>

#include "forms/form_main.h"
#include "forms/form_setting.h"

// FormMain and FormSetting, created in the application's order; freed at the end.
class SettingsForms {
 public:
  SettingsForms();
  ~SettingsForms();
  SettingsForms(const SettingsForms&) = delete;
  SettingsForms& operator=(const SettingsForms&) = delete;
};

// Opens the combo box's list and clicks the item.
void PickItem(QComboBox* combo, int index);
QStringList Items(const QComboBox* combo);
