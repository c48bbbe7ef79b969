#pragma once
// The program's trace through Qt's categorised logging, onto standard error: one category per
// layer, "orvellis.<layer>", warnings on and debug off unless QT_LOGGING_RULES says otherwise
// ("orvellis.*.debug=true"). The toolkit and the forms log into theirs directly (qCWarning); the
// layers below Qt log through the platform's service (platform/log.h), which InstallQtLog leads
// into "orvellis.platform", "orvellis.sound" and "orvellis.engine".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(ToolkitLog)
Q_DECLARE_LOGGING_CATEGORY(FormsLog)

// Makes the categories the sink of the platform's log, for the rest of the process.
void InstallQtLog();
