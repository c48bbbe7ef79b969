#pragma once
#include <QUrl>
#include <functional>
#include <string>

// Hands a file or an address to the desktop's opener, as a double click in the file manager
// would: a web address goes to the browser, "mailto:" to the mail program, a file (an absolute
// path) to the program the desktop pairs with it. False when the desktop has no opener to hand
// it to (xdg-open is missing); what the opener then makes of it is not reported.
bool ShellOpen(const std::string& target);

// What ShellOpen hands its address to; the product's is QDesktopServices::openUrl. Tests put
// their own in place to see the exact address. Returns the one it replaces.
using TShellOpener = std::function<bool(const QUrl&)>;
TShellOpener SetShellOpener(TShellOpener opener);
