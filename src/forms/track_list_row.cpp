/*
 * Builds and reads rows of the recordings list. Each row shows the caption and duration in its
 * first two columns, and the file name and folder, decoded for display, in the last two. The exact
 * path bytes sit as user data on the file-name column, and RowPath reads them back.
 */
#include "forms/track_list_row.h"

#include <QFile>

#include "core/paths.h"

namespace {
enum Column { kCaption = 0, kDuration = 1, kFileName = 2, kFolder = 3 };

QTreeWidgetItem* NewRow(const std::string& caption, const std::string& duration, const std::string& path) {
  auto* row = new QTreeWidgetItem();
  row->setText(kCaption, QString::fromStdString(caption));
  row->setText(kDuration, QString::fromStdString(duration));
  SetRowPath(*row, path);
  return row;
}
}  // namespace

QTreeWidgetItem* AppendTrackRow(QTreeWidget* list, const std::string& caption, const std::string& duration,
                                const std::string& path) {
  QTreeWidgetItem* row = NewRow(caption, duration, path);
  list->addTopLevelItem(row);
  return row;
}

QTreeWidgetItem* InsertTrackRow(QTreeWidget* list, int index, const std::string& caption,
                                const std::string& duration, const std::string& path) {
  QTreeWidgetItem* row = NewRow(caption, duration, path);
  list->insertTopLevelItem(index, row);
  return row;
}

// The row keeps the path's bytes beside the texts it shows, which cannot hold every name.
void SetRowPath(QTreeWidgetItem& row, const std::string& path) {
  row.setText(kFileName, QFile::decodeName(ExtractFileName(path).c_str()));
  row.setText(kFolder, QFile::decodeName(ExtractFilePath(path).c_str()));
  // RowPath reads only these bytes, so a row pointed at another file must go through SetRowPath to
  // keep its texts and bytes together.
  row.setData(kFileName, Qt::UserRole, QByteArray::fromStdString(path));
}

std::string RowPath(const QTreeWidgetItem& row) {
  return row.data(kFileName, Qt::UserRole).toByteArray().toStdString();
}

QTreeWidgetItem* SelectedRow(const QTreeWidget& list) {
  const QList<QTreeWidgetItem*> selected = list.selectedItems();
  // When several rows are selected, only the first item that selectedItems gives is returned.
  return selected.isEmpty() ? nullptr : selected.first();
}
