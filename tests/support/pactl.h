#pragma once
#include <QString>
#include <QStringList>

// Runs pactl against the test sound server; false when it fails, else its output in *output.
bool Pactl(const QStringList& arguments, QString* output = nullptr);
