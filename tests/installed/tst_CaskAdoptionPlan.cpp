/*
 * Pins how version texts are parsed and compared, and how the outcome of that comparison decides
 * the way an application or package is taken over by Homebrew. The tables build on each other:
 * parsing yields number lists, comparing orders them, and CaskAdoptionPlan::make turns the order
 * and the kind of artifact into relationship, operation and execution. Further checks cover the
 * conflict that blocks an adoption, the request that forces a replacement, and the raw strings of
 * the enums. An absent optional stands for "no usable answer" in the version checks and has to
 * stay distinct from zero or equal.
 */
#include "installed/CaskAdoptionPlan.h"
#include "installed/VersionComparison.h"

#include <QtTest>

using namespace tarnova;

using Components = std::optional<QList<quint64>>;
// -1 first older, 0 equal, 1 first newer, 2 no comparison.
using Order = int;

// These let the enums travel as table columns. The macro has to stand at global scope and ahead of
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(CaskAdoptionArtifact)
Q_DECLARE_METATYPE(CaskAdoptionVersionRelationship)
Q_DECLARE_METATYPE(CaskAdoptionOperation)
Q_DECLARE_METATYPE(CaskAdoptionExecution)

namespace {

// A plain int is easy to store in a table and to print on failure. The value 2 lies outside the
// three real outcomes, so "no comparison" cannot pass for "equal".
Order order(const std::optional<std::strong_ordering>& comparison)
{
    if (!comparison)
        return 2;
    // A std::strong_ordering can be compared only with a literal 0, not converted to a number,
    // hence the two tests.
    return *comparison < 0 ? -1 : (*comparison > 0 ? 1 : 0);
}

// Passing nullopt still gives the cask a conflicts entry, merely one without a token list. A cask
// with no entry at all is a separate case, which callers make by resetting conflictsWith.
Cask caskConflictingWith(std::optional<QStringList> tokens)
{
    Cask cask;
    cask.token = QStringLiteral("subject");
    cask.version = QStringLiteral("2.0");
    cask.conflictsWith = CaskConflicts{std::move(tokens)};
    return cask;
}

} // namespace

// replacementRequestReplaces and rawValues have no _data partner, so they run once and carry their
// cases in the body.
class tst_CaskAdoptionPlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseVersionComponents_data();
    void parseVersionComponents();
    void compareVersions_data();
    void compareVersions();
    void plan_data();
    void plan();
    void blockingInstalledCask_data();
    void blockingInstalledCask();
    void replacementRequestReplaces();
    void rawValues();
};

void tst_CaskAdoptionPlan::parseVersionComponents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Components>("expected");
    // The list is wrapped in an optional that is set, while Components() in the rows below is an
    // unset one and means the text was refused as a whole.
    const auto parts = [](std::initializer_list<quint64> values) { return Components(QList<quint64>(values)); };

    QTest::newRow("plain") << "1.2.3" << parts({1, 2, 3});
    QTest::newRow("leading zeros") << "01.002" << parts({1, 2});
    QTest::newRow("surrounding white space") << " \t1.2\n" << parts({1, 2});
    // The numbers end at the space, so 1234 does not become a third component.
    QTest::newRow("build number after a space") << "2.0 (1234)" << parts({2, 0});
    QTest::newRow("pre-release word") << "1.2-beta" << parts({1, 2});
    QTest::newRow("comma ends the numbers") << "1,5" << parts({1});
    // This is 2^64 - 1, the largest value a quint64 can hold. The next row is one higher and must
    // be refused, not wrapped round to 0.
    QTest::newRow("largest piece") << "18446744073709551615" << parts({18446744073709551615ULL});
    QTest::newRow("piece too large") << "18446744073709551616" << Components();
    // This has as many digits as the largest allowed piece, so a check of the length alone would
    // let it through. The valid piece after the full stop does not save the text.
    QTest::newRow("twenty digits") << "99999999999999999999.1" << Components();
    QTest::newRow("leading v") << "v1.2" << Components();
    QTest::newRow("empty") << "" << Components();
    QTest::newRow("only white space") << "  " << Components();
    // A missing number between, before or after full stops spoils the whole text; the components
    // already read are not returned.
    QTest::newRow("doubled full stop") << "1..2" << Components();
    QTest::newRow("leading full stop") << ".5" << Components();
    QTest::newRow("trailing full stop") << "1.2." << Components();
    QTest::newRow("only a full stop") << "." << Components();
    // U+0662 is a decimal digit in Unicode, so a test such as QChar::isDigit would accept it. The
    // row expects no result instead of 1 and 2.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("1.\u0662") << Components();
    QTest::newRow("vulgar fraction") << QString::fromUtf8("1\u00bd") << Components();
    // Unlike the hyphen in 1.2-beta, a superscript directly after the number does not just end it:
    // the text is refused, not read as 2.0.
    QTest::newRow("superscript digit") << QString::fromUtf8("2.0\u00b2") << Components();
    // Unicode gives some ideographs a numeric type though their category is a letter.
    QTest::newRow("numeric ideograph") << QString::fromUtf8("2.0\u4e09") << Components();
}

void tst_CaskAdoptionPlan::parseVersionComponents()
{
    QFETCH(QString, text);
    QFETCH(Components, expected);
    // The qualified name is needed, since inside the class the plain name means the test function
    // itself.
    QCOMPARE(tarnova::parseVersionComponents(text), expected);
}

void tst_CaskAdoptionPlan::compareVersions_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<Order>("expected");

    QTest::newRow("missing places are zero") << "1.2" << "1.2.0" << 0;
    QTest::newRow("extra nonzero place") << "1.2.0.1" << "1.2" << 1;
    // As text "1.10" sorts before "1.9"; as numbers 10 is greater than 9.
    QTest::newRow("numeric, not textual") << "1.10" << "1.9" << 1;
    QTest::newRow("year versions") << "2023.12" << "2024.1" << -1;
    QTest::newRow("leading zero") << "01.2" << "1.2" << 0;
    // Parsing drops the suffix, so a pre-release cannot be told from its release.
    QTest::newRow("pre-release equals release") << "1.2-beta" << "1.2" << 0;
    QTest::newRow("line break") << "3.0\n" << "3.0" << 0;
    // Read as a signed 64-bit number the first value would be -1 and come out older than 1.
    QTest::newRow("unsigned comparison") << "18446744073709551615" << "1" << 1;
    // One unreadable side is enough to leave the pair without an order, and it does not matter
    // which side it is.
    QTest::newRow("first unparsable") << "v2" << "1.0" << 2;
    QTest::newRow("second unparsable") << "1.0" << "latest" << 2;
}

void tst_CaskAdoptionPlan::compareVersions()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(Order, expected);
    // Negation swaps -1 and 1 and leaves 0 alone. The 2 has to be kept apart, because -2 is not a
    // value order() can return.
    QCOMPARE(order(tarnova::compareVersions(first, second)), expected);
    // The same comparison seen from the other side.
    QCOMPARE(order(tarnova::compareVersions(second, first)), expected == 2 ? 2 : -expected);
}

// For an application, a known difference in version means replacing it, while equal or unknown
// versions adopt it in place. For a package, an older or unknown version runs the installer, while
// an equal or newer one is replaced. The operation depends on the version relationship alone.
void tst_CaskAdoptionPlan::plan_data()
{
    QTest::addColumn<CaskAdoptionArtifact>("artifact");
    QTest::addColumn<std::optional<QString>>("installed");
    QTest::addColumn<CaskAdoptionVersionRelationship>("relationship");
    QTest::addColumn<CaskAdoptionOperation>("operation");
    QTest::addColumn<CaskAdoptionExecution>("execution");

    using R = CaskAdoptionVersionRelationship;
    using O = CaskAdoptionOperation;
    using E = CaskAdoptionExecution;
    const auto app = CaskAdoptionArtifact::applicationBundle;
    const auto pkg = CaskAdoptionArtifact::packageInstaller;
    // Returns the exact type of the column. A bare string literal would be stored as a QString and
    // not fit the optional column.
    const auto version = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };

    // Homebrew's version is 2.0 throughout.
    QTest::newRow("app, installed older") << app << version("1.9") << R::homebrewNewer << O::updateAndAdopt
                                          << E::replaceApplication;
    // 2.0.0 and 2.0 count as the same version, so the application is adopted and not replaced.
    QTest::newRow("app, equal") << app << version("2.0.0") << R::same << O::adopt << E::adoptApplication;
    QTest::newRow("app, installed newer") << app << version("2.1") << R::homebrewOlder << O::downgradeAndAdopt
                                          << E::replaceApplication;
    QTest::newRow("app, no version") << app << std::optional<QString>() << R::unknown << O::adopt
                                     << E::adoptApplication;
    // An unreadable version behaves like a missing one and leads to adoption, not to an error.
    QTest::newRow("app, unparsable") << app << version("v2") << R::unknown << O::adopt << E::adoptApplication;
    QTest::newRow("pkg, installed older") << pkg << version("1.9") << R::homebrewNewer << O::updateAndAdopt
                                          << E::installPackage;
    QTest::newRow("pkg, equal") << pkg << version("2.0") << R::same << O::adopt << E::replacePackage;
    // Compared as text, "10.0" would sort before "2.0" and turn this downgrade into an update.
    QTest::newRow("pkg, installed newer") << pkg << version("10.0") << R::homebrewOlder << O::downgradeAndAdopt
                                          << E::replacePackage;
    // Here a package differs from an application: unknown shares the operation of equal but not
    // its execution, which is installPackage instead of replacePackage.
    QTest::newRow("pkg, no version") << pkg << std::optional<QString>() << R::unknown << O::adopt
                                     << E::installPackage;
}

void tst_CaskAdoptionPlan::plan()
{
    QFETCH(CaskAdoptionArtifact, artifact);
    QFETCH(std::optional<QString>, installed);
    QFETCH(CaskAdoptionVersionRelationship, relationship);
    QFETCH(CaskAdoptionOperation, operation);
    QFETCH(CaskAdoptionExecution, execution);

    const CaskAdoptionPlan plan = CaskAdoptionPlan::make(artifact, installed, QStringLiteral("2.0"),
                                                         QStringLiteral("blocker"));
    // The fields are filled by position and compared as a whole. The blocking token is set in each
    // row, which shows that it is carried along without changing operation or execution.
    const CaskAdoptionPlan expected{artifact, relationship, operation, execution, installed, QStringLiteral("2.0"),
                                    QStringLiteral("blocker")};
    QCOMPARE(plan, expected);
}

void tst_CaskAdoptionPlan::blockingInstalledCask_data()
{
    QTest::addColumn<std::optional<QStringList>>("conflicts");
    QTest::addColumn<std::optional<QString>>("expected");

    using Tokens = std::optional<QStringList>;
    // The list names b-app first, yet a-app is expected: the choice follows the order of the
    // tokens, not their place in the list.
    QTest::newRow("first in text order") << Tokens({QStringLiteral("b-app"), QStringLiteral("a-app")})
                                         << std::optional<QString>(QStringLiteral("a-app"));
    // The missing cask would sort first because 0 comes before b. Filtering by what is installed
    // therefore has to happen before the smallest token is picked.
    QTest::newRow("not installed ignored")
        << Tokens({QStringLiteral("0-not-installed"), QStringLiteral("b-app")})
        << std::optional<QString>(QStringLiteral("b-app"));
    QTest::newRow("none installed") << Tokens(QStringList{QStringLiteral("c-app")}) << std::optional<QString>();
    // The cask has a conflicts entry but its list is unset, which must read as no conflict.
    QTest::newRow("no list") << Tokens() << std::optional<QString>();
}

void tst_CaskAdoptionPlan::blockingInstalledCask()
{
    QFETCH(std::optional<QStringList>, conflicts);
    QFETCH(std::optional<QString>, expected);
    const QSet<QString> installed{QStringLiteral("a-app"), QStringLiteral("b-app")};
    const auto isInstalled = [&](const QString& token) { return installed.contains(token); };

    QCOMPARE(tarnova::blockingInstalledCask(caskConflictingWith(conflicts), isInstalled), expected);

    // Repeats each row without a conflicts entry at all. Both levels of optional have to be
    // checked before the tokens are read.
    Cask withoutConflicts = caskConflictingWith(conflicts);
    withoutConflicts.conflictsWith.reset();
    QCOMPARE(tarnova::blockingInstalledCask(withoutConflicts, isInstalled), std::nullopt);
}

void tst_CaskAdoptionPlan::replacementRequestReplaces()
{
    const Cask cask = caskConflictingWith(std::nullopt);
    // The two plans are chosen so that neither replaces anything yet: equal versions give
    // adoptApplication, and a package going from 1.0 to 2.0 gives installPackage. A replacement
    // request then has something to change in both.
    const CaskAdoptionPlan appPlan = CaskAdoptionPlan::make(CaskAdoptionArtifact::applicationBundle,
                                                            QStringLiteral("2.0"), QStringLiteral("2.0"), {});
    const CaskAdoptionPlan pkgPlan = CaskAdoptionPlan::make(CaskAdoptionArtifact::packageInstaller,
                                                            QStringLiteral("1.0"), QStringLiteral("2.0"), {});

    // With the planned intent the plan passes through unchanged.
    QCOMPARE(CaskAdoptionRequest::make(cask, CaskAdoptionIntent::planned, appPlan).plan, appPlan);

    // Forcing a replacement alters the execution only. Relationship and operation still describe
    // the versions, so they stay same and adopt.
    const CaskAdoptionRequest appReplacement = CaskAdoptionRequest::make(cask, CaskAdoptionIntent::replacement, appPlan);
    QCOMPARE(appReplacement.plan.execution, CaskAdoptionExecution::replaceApplication);
    QCOMPARE(appReplacement.plan.versionRelationship, CaskAdoptionVersionRelationship::same);
    QCOMPARE(appReplacement.plan.operation, CaskAdoptionOperation::adopt);

    const CaskAdoptionRequest pkgReplacement = CaskAdoptionRequest::make(cask, CaskAdoptionIntent::replacement, pkgPlan);
    QCOMPARE(pkgReplacement.plan.execution, CaskAdoptionExecution::replacePackage);

    // Requests for casks that differ in any field differ.
    Cask other = cask;
    // The name plays no part in the plan, so this difference is seen only if the request compares
    // its cask in full.
    other.name = {QStringLiteral("Renamed")};
    QVERIFY(CaskAdoptionRequest::make(other, CaskAdoptionIntent::planned, appPlan)
            != CaskAdoptionRequest::make(cask, CaskAdoptionIntent::planned, appPlan));
}

void tst_CaskAdoptionPlan::rawValues()
{
    // Going to the raw string and back must return the same value, so no two of the listed values
    // may share a string. A value added to either enum has to be added here by hand.
    for (auto relationship : {CaskAdoptionVersionRelationship::same, CaskAdoptionVersionRelationship::homebrewNewer,
                              CaskAdoptionVersionRelationship::homebrewOlder, CaskAdoptionVersionRelationship::unknown})
        QCOMPARE(caskAdoptionVersionRelationshipFromRaw(rawValue(relationship)), relationship);
    for (auto execution : {CaskAdoptionExecution::adoptApplication, CaskAdoptionExecution::replaceApplication,
                           CaskAdoptionExecution::installPackage, CaskAdoptionExecution::replacePackage})
        QCOMPARE(caskAdoptionExecutionFromRaw(rawValue(execution)), execution);

    // The round trip above would pass with whatever strings were used. These lines fix two actual
    // spellings, so a renamed string is noticed.
    QCOMPARE(rawValue(CaskAdoptionVersionRelationship::homebrewNewer), QStringLiteral("homebrew-newer"));
    QCOMPARE(rawValue(CaskAdoptionExecution::replacePackage), QStringLiteral("replace-package"));
    // Reading back is exact: the C++ spelling of the value and a different case are both refused
    // with nullopt instead of being guessed at.
    QCOMPARE(caskAdoptionVersionRelationshipFromRaw(u"homebrewNewer"), std::nullopt);
    QCOMPARE(caskAdoptionExecutionFromRaw(u"Adopt-Application"), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_CaskAdoptionPlan)
#include "tst_CaskAdoptionPlan.moc"
