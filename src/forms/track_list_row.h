#pragma once
#include <QTreeWidget>
#include <string>

// A row of the list of recordings: number, duration text, file name, folder (ending in '/').
// The row's file is the folder followed directly by the file name, byte for byte as it was given.
QTreeWidgetItem* AppendTrackRow(QTreeWidget* list, const std::string& caption, const std::string& duration,
                                const std::string& path);
QTreeWidgetItem* InsertTrackRow(QTreeWidget* list, int index, const std::string& caption,
                                const std::string& duration, const std::string& path);
// Points the row at another file, keeping its number and duration.
void SetRowPath(QTreeWidgetItem& row, const std::string& path);
std::string RowPath(const QTreeWidgetItem& row);
// The selected row, or null when none is selected.
QTreeWidgetItem* SelectedRow(const QTreeWidget& list);
