/*
 * Builds throwaway application bundles on disk and checks what assess() concludes from trying to
 * create files inside them. Data rows describe the bundles as short strings, which
 * makeApplication() turns into folders, attributes and permissions; assess() then probes them
 * through an environment that points at the temporary folder. The fixture remembers what it made,
 * so that a test can look for files the probe left behind and cleanup() can lift the immutable
 * flags. Two smaller tests cover the plain permission check and the system provider.
 */
#include "homebrew/AppManagementPermission.h"

#include "TaskWaiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tarnova;
using namespace tarnova::AppManagementPermission;

Q_DECLARE_METATYPE(tarnova::AppManagementPermission::Assessment)

namespace {

const QString testAttribute = QStringLiteral("user.tarnova-test.provenance");

// Sets or clears the immutable flag: creating a file inside then fails with
// EPERM whoever asks, which is how the system's refusal looks.
bool setImmutable(const QString& path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // The current flags are read first so that only the immutable bit changes and the folder keeps
    // its others.
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Linux wants the CAP_LINUX_IMMUTABLE capability here and a file system that knows the
        // flag; without either the result is false and the tests skip.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

class tst_AppManagementPermission : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void assess_data();
    void assess();
    void groupWriteNeverCounts();
    void systemProviderWithoutApplicationsFolder();

private:
    // "Name.app|p|w": with the provenance attribute ('p') or not ('-'); its
    // Contents writable ('w'), read-only ('r') or refusing ('x').
    QString makeApplication(const QString& folder, const QString& description);
    QStringList probeLeftovers() const;

    std::unique_ptr<QTemporaryDir> root_;
    // Contents folders that carry the immutable flag and must lose it before root_ is deleted.
    QStringList immutable_;
    QStringList contents_;
};

void tst_AppManagementPermission::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    immutable_.clear();
    contents_.clear();
}

void tst_AppManagementPermission::cleanup()
{
    // Nothing can be removed from an immutable folder, not even by root, so the flags go before
    // root_ deletes its tree. Qt Test also runs this after a failed or skipped row.
    for (const QString& path : std::as_const(immutable_))
        setImmutable(path, false);
    root_.reset();
}

QString tst_AppManagementPermission::makeApplication(const QString& folder, const QString& description)
{
    // The description must have all three parts, since they are read by index without a check.
    const QStringList parts = description.split(u'|');
    const QString app = QDir(folder).filePath(parts[0]);
    const QString contents = app + QStringLiteral("/Contents");
    QDir().mkpath(contents);
    contents_.append(contents);
    if (parts[1] == QStringLiteral("p"))
        ::setxattr(QFile::encodeName(app).constData(), testAttribute.toUtf8().constData(), "1", 1, 0);
    if (parts[2] == QStringLiteral("r")) {
        ::chmod(QFile::encodeName(contents).constData(), 0555);
    } else if (parts[2] == QStringLiteral("x")) {
        // Unlike 'r', the permission bits still allow writing here and only the creation itself
        // fails. An empty result tells the caller to skip the row.
        if (!setImmutable(contents, true))
            return {};
        immutable_.append(contents);
    }
    return app;
}

QStringList tst_AppManagementPermission::probeLeftovers() const
{
    QStringList left;
    // Hidden entries are listed too, so a probe file whose name starts with a dot is also found.
    for (const QString& contents : contents_)
        left += QDir(contents).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return left;
}

void tst_AppManagementPermission::assess_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("applications");
    QTest::addColumn<Assessment>("expected");

    const Assessment unknown{Status::unknown, std::nullopt};
    const QStringList threeWritable{"A.app|p|w", "B.app|p|w", "C.app|p|w"};

    // The only other application refuses, so granted can only come from the target.
    QTest::newRow("target accepts") << "Target.app|-|w" << QStringList{"A.app|p|x"}
                                    << Assessment{Status::granted, Evidence::target};
    // The three others would be enough for granted, so denied shows that the target's answer comes
    // first.
    QTest::newRow("target refuses, no generic probing")
        << "Target.app|-|x" << threeWritable << Assessment{Status::denied, Evidence::target};
    QTest::newRow("read-only target leaves it to the others")
        << "Target.app|-|r" << threeWritable << Assessment{Status::granted, Evidence::generic};
    QTest::newRow("no applications") << QString() << QStringList{} << unknown;
    QTest::newRow("two that accept are not enough") << QString() << QStringList{"A.app|p|w", "B.app|p|w"} << unknown;
    QTest::newRow("three that accept") << QString() << threeWritable << Assessment{Status::granted, Evidence::generic};
    // A is passed over as read-only and B refuses. C, D and E would make three that accept, yet
    // the refusal before them decides.
    QTest::newRow("first writable one refuses")
        << QString() << QStringList{"A.app|p|r", "B.app|p|x", "C.app|p|w", "D.app|p|w", "E.app|p|w"}
        << Assessment{Status::denied, Evidence::generic};
    // A and C make two, one short of the three needed, and the refusal of D is ignored because it
    // lacks the attribute.
    QTest::newRow("only applications with the attribute count")
        << QString() << QStringList{"A.app|p|w", "B.app|-|w", "C.app|p|w", "D.app|-|x"} << unknown;
    QTest::newRow("read-only ones are skipped")
        << QString() << QStringList{"A.app|p|r", "B.app|p|w", "C.app|p|r", "D.app|p|w"} << unknown;
    // Only A and D count. If either of the other two did, three would accept and the result would
    // be granted.
    QTest::newRow("own bundle and capital extension are not candidates")
        << QString() << QStringList{"A.app|p|w", "Tarnova.app|p|w", "C.App|p|w", "D.app|p|w"} << unknown;
}

void tst_AppManagementPermission::assess()
{
    QFETCH(QString, target);
    QFETCH(QStringList, applications);
    QFETCH(Assessment, expected);

    const QString folder = root_->filePath(QStringLiteral("Applications"));
    QDir().mkpath(folder);
    for (const QString& description : applications) {
        if (makeApplication(folder, description).isEmpty())
            QSKIP("this file system cannot refuse file creation (needs the immutable flag)");
    }
    std::optional<QString> targetPath;
    if (!target.isEmpty()) {
        // The target lives outside the applications folder, so it cannot also be counted among the
        // generic candidates.
        const QString elsewhere = root_->filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        targetPath = makeApplication(elsewhere, target);
        if (targetPath->isEmpty())
            QSKIP("this file system cannot refuse file creation (needs the immutable flag)");
    }

    ProbeEnvironment environment;
    environment.applicationsFolder = folder;
    environment.provenanceAttribute = testAttribute;
    environment.ownBundleName = QStringLiteral("Tarnova.app");
    QCOMPARE(AppManagementPermission::assess(targetPath, environment), expected);
    QCOMPARE(probeLeftovers(), QStringList());
}

void tst_AppManagementPermission::groupWriteNeverCounts()
{
    const QString app = makeApplication(root_->path(), QStringLiteral("A.app|-|w"));
    const QString contents = app + QStringLiteral("/Contents");
    ::chmod(QFile::encodeName(contents).constData(), 0575);
    // 0575 gives write access to the group but not to the owner; 0755 below is the reverse.
    QVERIFY(!isClassicallyWritable(contents));
    ::chmod(QFile::encodeName(contents).constData(), 0755);
    QVERIFY(isClassicallyWritable(contents));
    QVERIFY(!isClassicallyWritable(root_->filePath(QStringLiteral("missing"))));
}

void tst_AppManagementPermission::systemProviderWithoutApplicationsFolder()
{
    if (QFileInfo::exists(ProbeEnvironment::system().applicationsFolder))
        QSKIP("this machine has an applications folder");
    SystemAppManagementPermissionProvider provider;
    QCOMPARE(test::waitForTask(provider.currentStatus()), Status::unknown);
}

QTEST_GUILESS_MAIN(tst_AppManagementPermission)
#include "tst_AppManagementPermission.moc"
