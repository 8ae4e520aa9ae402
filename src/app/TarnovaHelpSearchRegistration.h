#pragma once

#include "views/help_setup/HelpSearch.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarnova {

// The help topics made findable from the Help menu: Linux desktops have no
// search of their own in an application's Help menu, so the menu carries a
// search field whose text comes here and whose results list the matching
// topics. Choosing one selects the topic and opens the help window on it.
// Lives with the main window, so the topics are searchable while it exists.
class TarnovaHelpSearchRegistration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the main window")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Each: "title", the entry to show, and "text", the title as the menu item's text.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    // Says that no topic matches the query; empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)
    // The same as a menu item's text: the query is the user's, "&" and all.
    Q_PROPERTY(QString emptyItemText READ emptyItemText NOTIFY queryChanged)
public:
    // As many results as the menu shows at once.
    static constexpr int resultLimit = 6;

    // `showTopic` writes the application's help topic and opens the help window.
    explicit TarnovaHelpSearchRegistration(std::function<void(HelpTopic)> showTopic, QObject* parent = nullptr);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QVariantList results() const;
    QString emptyText() const { return helpSearchEmptyText(query_, matches_.size()); }
    QString emptyItemText() const;
    const QList<SearchItem>& matches() const { return matches_; }

    // Performs the result at that position (of the current results); the
    // topic is shown once the event loop runs. Other positions are ignored.
    Q_INVOKABLE void choose(int index);
    // Empties the field and the results, as closing the menu does.
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void queryChanged();
    void resultsChanged();

private:
    TarnovaHelpSearchHandler handler_;
    QString query_;
    QList<SearchItem> matches_;
};

} // namespace tarnova
