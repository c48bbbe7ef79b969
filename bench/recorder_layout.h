#pragma once
#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

// In plain Qt, what the recorder builds before its first paint, as many of each kind and in the
// same fonts: the main window's title picture, tool bars of pictured buttons, four-column list,
// panel of labels and level meter, and links; and its three dialogs, built and left hidden.
// Nothing of Orvellis's own code: what any program showing this layout pays.
std::vector<std::unique_ptr<QDialog>> BuildRecorderLayout(QWidget& window);
