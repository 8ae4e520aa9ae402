#include "views/main/CaskListModel.h"

#include "views/cask/CaskItemModel.h"

#include "../../installed/CaskBuilders.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>
#include <vector>

using namespace tarnova;

namespace {

// "token" or "token@version": the casks of a list, the version telling
// apart two records of one cask.
QList<Cask> casksOf(const QStringList& specs)
{
    QList<Cask> casks;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(QLatin1Char('@'));
        casks.append(test::cask(parts.first(), {}, std::nullopt, parts.value(1, QStringLiteral("1.0"))));
    }
    return casks;
}

QString specOf(const Cask& cask)
{
    return cask.version == QLatin1String("1.0") ? cask.token : cask.token + QLatin1Char('@') + cask.version;
}

// What a view holds of each row: where its casks start and how many there
// are, as read when the row came and whenever the model said it changed.
class RowMirror {
public:
    explicit RowMirror(CaskListModel& model) : model_(model)
    {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { rows_ = read(0, model_.rowCount() - 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            const QList<Row> rows = read(first, last);
            for (int i = 0; i < rows.size(); ++i)
                rows_.insert(first + i, rows[i]);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            rows_.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& top, const QModelIndex& bottom) {
                             const QList<Row> rows = read(top.row(), bottom.row());
                             for (int i = 0; i < rows.size(); ++i)
                                 rows_[top.row() + i] = rows[i];
                         });
        rows_ = read(0, model.rowCount() - 1);
    }

    // The casks the rows held show, in order, by what their presenters show.
    QStringList shown(const std::vector<std::unique_ptr<CaskItemModel>>& presenters) const
    {
        QStringList specs;
        for (const auto& [first, count] : rows_) {
            for (int i = first; i < first + count; ++i)
                specs.append(size_t(i) < presenters.size() && presenters[i]->caskValue() ? specOf(*presenters[i]->caskValue())
                                                                                  : QStringLiteral("?"));
        }
        return specs;
    }

private:
    using Row = std::pair<int, int>;
    QList<Row> read(int first, int last) const
    {
        QList<Row> rows;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model_.index(row);
            rows.append({index.data(CaskListModel::FirstIndexRole).toInt(),
                         index.data(CaskListModel::CardCountRole).toInt()});
        }
        return rows;
    }

    CaskListModel& model_;
    QList<Row> rows_;
};

} // namespace

// A cask list laid out in rows, as the main window's pages show it, over
// every kind of change of its casks: checked by the model tester, and by a
// view's worth of card presenters that read their entries by index and
// learn of changes only through the model's signals, as the cards of a
// list view do; some hold indices past the end of the list, as the cards of
// rows waiting in a list view's reuse pool do.
class tst_CaskListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardsShowTheListAfterEveryChange_data();
    void cardsShowTheListAfterEveryChange();
};

void tst_CaskListModel::cardsShowTheListAfterEveryChange_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QStringList>>("lists");
    const QStringList five{"a", "b", "c", "d", "e"};
    for (const int columns : {1, 2}) {
        const char* layout = columns == 1 ? "list" : "grid";
        QTest::addRow("%s: reordered", layout) << columns << QList<QStringList>{five, {"e", "d", "c", "b", "a"}};
        QTest::addRow("%s: shrinks, then grows in another order", layout)
            << columns << QList<QStringList>{five, {"a", "b"}, {"e", "d", "c", "b", "a"}};
        QTest::addRow("%s: shrinks, then grows with its start kept and its end moved", layout)
            << columns << QList<QStringList>{five, {"a", "b"}, {"a", "b", "e", "c", "d"}};
        QTest::addRow("%s: a moved cask held twice while another leaves", layout)
            << columns << QList<QStringList>{five, {"c", "a", "b", "c", "e"}, {"b", "a", "d", "c"}, five};
        QTest::addRow("%s: removals and inserts at once", layout)
            << columns << QList<QStringList>{five, {"x", "b", "y", "e"}, {"b", "e", "x", "z", "w", "v", "a"}};
        QTest::addRow("%s: grows at its end while a held cask changes", layout)
            << columns << QList<QStringList>{{"a", "b", "c"}, {"a", "b@2", "c", "d", "e"}};
        QTest::addRow("%s: records change in place", layout) << columns << QList<QStringList>{five, {"a", "b@2", "c", "d@3", "e"}};
        QTest::addRow("%s: empties and fills again", layout) << columns << QList<QStringList>{five, {}, {"e", "a"}, five};
    }
}

void tst_CaskListModel::cardsShowTheListAfterEveryChange()
{
    QFETCH(int, columns);
    QFETCH(QList<QStringList>, lists);
    CaskListModel model([](const Cask& cask) { return CaskEntry{cask}; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns);
    model.setCasks(casksOf(lists.first()));
    RowMirror rows(model);

    qsizetype longest = 0;
    for (const QStringList& list : std::as_const(lists))
        longest = std::max(longest, list.size());
    std::vector<std::unique_ptr<CaskItemModel>> presenters;
    for (int i = 0; i < longest + columns; ++i) {
        auto& presenter = presenters.emplace_back(std::make_unique<CaskItemModel>());
        presenter->setList(&model);
        presenter->setIndex(i);
    }

    for (const QStringList& list : std::as_const(lists)) {
        model.setCasks(casksOf(list));
        QCOMPARE(model.caskCount(), list.size());
        QCOMPARE(rows.shown(presenters), list);
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(specOf(model.caskEntry(i)->cask), list[i]);
    }
}

QTEST_MAIN(tst_CaskListModel)
#include "tst_CaskListModel.moc"
