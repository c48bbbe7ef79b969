// What the recorder reads in the encoder's output: the progress field, a warning and the version.
#include <QtTest>
#include <optional>

#include "core/encoder_output.h"

// The column type has to be registered before QTest::addColumn can take it.
Q_DECLARE_METATYPE(std::optional<int>)

class EncoderOutputParsing : public QObject {
  Q_OBJECT
 private slots:
  void parse_data() {
    QTest::addColumn<QByteArray>("piece");
    // A null string stands for no field, and an empty one for a field with nothing between "(" and
    // "%". The checks in parse() keep these two cases apart.
    QTest::addColumn<QString>("percentText");  // null: no progress field
    QTest::addColumn<std::optional<int>>("percent");
    QTest::addColumn<bool>("warning");
    const QString none;
    const std::optional<int> noValue;
    QTest::newRow("lame's progress line")
        << QByteArray("   100/1149  ( 9%)|    0:00/    0:00|") << " 9" << std::optional(9) << false;
    QTest::newRow("hundred") << QByteArray("  1/1 (100%)|") << "100" << std::optional(100) << false;
    QTest::newRow("blank before the digit is kept") << QByteArray("Frame ( 5%)|") << " 5" << std::optional(5) << false;
    // The "%" sits at index 5 here and index 4 in the next row. Only the first is accepted, so a
    // field needs at least five bytes before its "%".
    QTest::newRow("percent at position 6") << QByteArray("abc(9%)|") << "9" << std::optional(9) << false;
    QTest::newRow("percent at position 5") << QByteArray("ab(9%)|") << none << noValue << false;
    // Only the first "%)|" is examined. When it fails, the parser does not look for a later one.
    QTest::newRow("too early, a later complete field is passed over")
        << QByteArray("ab(9%)|    (50%)|") << none << noValue << false;
    // Only the four bytes before "%" are searched for "(". Here the "(" is at index 1, outside
    // that window.
    QTest::newRow("no ( among the four before") << QByteArray("x(1234%)|") << none << noValue << false;
    QTest::newRow("no ( at all") << QByteArray("      55%)|") << none << noValue << false;
    QTest::newRow("two fields: the first")
        << QByteArray("  1/9  (11%)|  2/9 (22%)|") << "11" << std::optional(11) << false;
    // The window before "%" holds "(a(5". The farthest "(" in it starts the text, which is "a(5".
    // That text is not a number, so there is no value.
    QTest::newRow("the farther ( counts") << QByteArray("xxxxx(a(5%)|") << "a(5" << noValue << false;
    QTest::newRow("not a number: text only") << QByteArray("frame (ab%)|") << "ab" << noValue << false;
    QTest::newRow("nothing between") << QByteArray("xxxxx(%)|") << "" << noValue << false;
    QTest::newRow("%) without |") << QByteArray("frame (12%) ") << none << noValue << false;
    QTest::newRow("a notice without a field") << QByteArray("Warning: highpass filter disabled") << none << noValue << true;
    QTest::newRow("a field on the line after a notice")
        << QByteArray("Warning\n  3/9  (33%)|") << "33" << std::optional(33) << true;
    // The piece is read only up to its first zero byte. Both the field and the later "Warning" lie
    // past it.
    QTest::newRow("ends at a zero byte") << QByteArray("frame \0(40%)| Warning", 21) << none << noValue << false;
    QTest::newRow("field before a zero byte")
        << QByteArray("frame (40%)|\0Warning", 20) << "40" << std::optional(40) << false;
    QTest::newRow("a warning after the field")
        << QByteArray("  3/9  (33%)| Warning: clipping") << "33" << std::optional(33) << true;
    // The warning is found only by the exact, case-sensitive word "Warning".
    QTest::newRow("case matters") << QByteArray("warning: WARNING") << none << noValue << false;
    QTest::newRow("empty") << QByteArray() << none << noValue << false;
  }
  void parse() {
    QFETCH(QByteArray, piece);
    QFETCH(QString, percentText);
    QFETCH(std::optional<int>, percent);
    const EncoderOutput output = ParseEncoderOutput(std::string_view(piece.constData(), piece.size()));
    // has_value is compared separately, because value_or("") alone could not tell no field from an
    // empty one.
    QCOMPARE(output.percentText.has_value(), !percentText.isNull());
    QCOMPARE(QString::fromStdString(output.percentText.value_or("")), percentText);
    QCOMPARE(output.percent, percent);
    QTEST(output.warning, "warning");
  }

  void versionLabel_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("label");
    QTest::newRow("lame") << "LAME 64bits version 3.100 (http://lame.sf.net)\n\nCopyright (c) 1999-2011\n"
                          << "LAME version 3.100 (http://lame.sf.net)";
    // The label is "LAME version" followed by whatever comes after "version" on the same line.
    // Text before "version", such as the encoder's own name, is dropped.
    QTest::newRow("no address") << "Stand-in encoder version 0.1\n"
                                << "LAME version 0.1";
    // Only the first line's remainder is taken, so parentheses on a later line are left out.
    QTest::newRow("parentheses on another line") << "X version 2.0\n(see http://x.example)\n"
                                                 << "LAME version 2.0";
    // With no "version" in the output, the label is just "LAME version".
    QTest::newRow("no version") << "usage: lame [options]\n"
                                << "LAME version";
    QTest::newRow("nothing") << ""
                             << "LAME version";
  }
  void versionLabel() {
    QFETCH(QString, output);
    QFETCH(QString, label);
    QCOMPARE(QString::fromStdString(EncoderVersionLabel(output.toStdString())), label);
  }
};

QTEST_MAIN(EncoderOutputParsing)
#include "tst_encoder_output.moc"
