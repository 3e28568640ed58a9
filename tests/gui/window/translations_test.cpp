// The four translation sets against the program's sources: lupdate is run over src/ui and src/app
// into copies of the committed sets; every text of the sources must come out with a finished,
// non-empty translation in each set, and the sets must hold no text the sources lost.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <set>

namespace vestrand::test {

namespace {

// ReadSet fills the fields as it meets the child elements, so a message without a translation
// element keeps an empty Translation.
struct Message {
  QString Context;
  QString Source;
  QString Translation;
  QString Type;  // "", "unfinished", "vanished", "obsolete"
};

// lupdate writes control characters as <byte value="xd"/>.
QString ReadText(QXmlStreamReader& reader) {
  QString text;
  // The end of a byte element lies inside the text, while any other end element closes it. For the
  // letter a, a byte element and the letter b, the end of byte is passed over and b is still
  // added.
  while (reader.readNext() != QXmlStreamReader::EndElement || reader.name() == u"byte") {
    if (reader.isCharacters()) text += reader.text();
    if (reader.isStartElement() && reader.name() == u"byte") {
      // The leading x is cut off and the rest read as hexadecimal: xd gives d, which is 13, the
      // carriage return.
      text += QChar(reader.attributes().value(QLatin1String("value")).mid(1).toUShort(nullptr, 16));
    }
    // On broken XML readNext returns Invalid again and again, so without this the loop would never
    // meet an end element.
    if (reader.atEnd()) break;
  }
  return text;
}

// The walk is flat: it keeps the last context name and gives it to each message that follows, and
// source and translation go to the message begun last. A file that does not open gives an empty
// list.
std::vector<Message> ReadSet(const QString& path) {
  std::vector<Message> messages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return messages;
  QXmlStreamReader reader(&file);
  QString context;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.name() == u"name") {
      context = reader.readElementText();
    } else if (reader.name() == u"message") {
      messages.push_back({context, {}, {}, {}});
    } else if (reader.name() == u"source" && !messages.empty()) {
      messages.back().Source = ReadText(reader);
    } else if (reader.name() == u"translation" && !messages.empty()) {
      // The attribute is taken before ReadText, which moves the reader on to the end of the
      // element.
      messages.back().Type = reader.attributes().value(QLatin1String("type")).toString();
      messages.back().Translation = ReadText(reader);
    }
  }
  return messages;
}

std::set<std::pair<QString, QString>> Keys(const std::vector<Message>& messages) {
  std::set<std::pair<QString, QString>> keys;
  for (const Message& message : messages)
    keys.emplace(message.Context, message.Source);
  return keys;
}

}  // namespace

class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTextHasAFinishedTranslationInEverySet_data();
  void everyTextHasAFinishedTranslationInEverySet();
};

void TranslationsTest::everyTextHasAFinishedTranslationInEverySet_data() {
  QTest::addColumn<QString>("set");
  for (const char* name : {"en", "zh_CN", "zh_TW", "ja"})
    QTest::newRow(name) << QStringLiteral("vestrand_%1.ts").arg(QLatin1String(name));
}

void TranslationsTest::everyTextHasAFinishedTranslationInEverySet() {
  QFETCH(QString, set);
  const QDir sources(QStringLiteral(VESTRAND_SOURCE_DIR));
  const QString committed = sources.filePath(QStringLiteral("translations/") + set);
  QTemporaryDir work;
  QVERIFY(work.isValid());
  const QString updated = work.filePath(set);
  // lupdate rewrites the file it is given, so it works on a copy and the committed set stays as it
  // was.
  QVERIFY(QFile::copy(committed, updated));

  QProcess lupdate;
  // The error output is merged in so that readAll below shows it when the run fails.
  lupdate.setProcessChannelMode(QProcess::MergedChannels);
  lupdate.start(QStringLiteral(VESTRAND_LUPDATE),
                {QStringLiteral("-locations"), QStringLiteral("none"),
                 QStringLiteral("-no-obsolete"), sources.filePath(QStringLiteral("src/ui")),
                 sources.filePath(QStringLiteral("src/app")), QStringLiteral("-ts"), updated});
  QVERIFY(lupdate.waitForFinished(120'000));
  QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

  const std::vector<Message> before = ReadSet(committed);
  const std::vector<Message> after = ReadSet(updated);
  QVERIFY(!after.empty());
  QStringList problems;
  for (const Message& message : after) {
    // A text new to the set arrives as unfinished with no translation; a finished one left blank
    // has no type and is listed as empty.
    if (!message.Type.isEmpty() || message.Translation.isEmpty()) {
      problems << QStringLiteral("%1: \"%2\" (%3)")
                      .arg(message.Context, message.Source,
                           message.Type.isEmpty() ? QStringLiteral("empty") : message.Type);
    }
  }
  // A text the sources no longer have is gone from the updated set: the committed one is stale.
  const auto now = Keys(after);
  // This relies on -no-obsolete above: without it lupdate would keep the lost texts in the set.
  for (const auto& [context, source] : Keys(before)) {
    if (!now.contains({context, source}))
      problems << QStringLiteral("%1: \"%2\" (no longer in the sources)").arg(context, source);
  }
  QVERIFY2(
      problems.isEmpty(),
      qPrintable(QStringLiteral("run the target vestrand_update_translations and translate:\n") +
                 problems.join(QLatin1Char('\n'))));
}

}  // namespace vestrand::test

QTEST_GUILESS_MAIN(vestrand::test::TranslationsTest)
#include "translations_test.moc"
