#include "toolkit/shell.h"

#include <QDesktopServices>
#include <utility>

namespace {
TShellOpener& Opener() {
  static TShellOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}
}  // namespace

bool ShellOpen(const std::string& target) {
  const QString text = QString::fromStdString(target);
  // A path is made a file address whole, so that '#', '?' or blanks in a folder name stay part of it.
  return Opener()(text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text));
}

TShellOpener SetShellOpener(TShellOpener opener) { return std::exchange(Opener(), std::move(opener)); }
