/*
 * Builds the fixed list of three practice examples on first call and returns the same list on
 * every later call. Each entry gets a fresh UUID, an application name, an icon resource name, a
 * progress label, its header fields and the message to polish. The list's order is the order step
 * four walks with Back and Next. Index 0 is also where that step's text starts.
 */
#include "app/onboarding/PracticeExample.h"

namespace zq {

// Ids come from `createUuid`, so they differ between runs of the program and must not be stored.
const QList<PracticeExample>& practiceExamples() {
  // A function-local static: built once, and safely when first read from two threads.
  static const QList<PracticeExample> examples = [] {
    QList<PracticeExample> list;
    // The fields stay in the order given here, recipient line first, then subject.
    list << PracticeExample{
        QUuid::createUuid(),
        QStringLiteral("Gmail"),
        QStringLiteral("gmail-icon-48px"),
        false,
        QStringLiteral("Polish an email"),
        {{QStringLiteral("To:"), QStringLiteral("marlo.quinn@example.com")},
         {QStringLiteral("Subject:"), QStringLiteral("Requesting an extension")}},
        QStringLiteral(
            "Hey Marlo, \n\nI\u2019m currently sick and bedridden, and I have not been able to do any work on "
            "my paper.\n\nCan I get an extension?\n\nCheers,\nOrrin")};
    list << PracticeExample{QUuid::createUuid(),
                            QStringLiteral("Microsoft Teams"),
                            QStringLiteral("microsoft-teams-icon-48px"),
                            false,
                            QStringLiteral("Polish a message"),
                            {{QStringLiteral("Channel"), QStringLiteral("#engineering")}},
                            QStringLiteral("It took a long time but the project is finally ready for review, lmk what "
                                           "you think when you have a chance")};
    // No header fields: this document shows only the message.
    list << PracticeExample{
        QUuid::createUuid(),
        QStringLiteral("Google Docs"),
        QStringLiteral("google-docs-icon-48px"),
        false,
        QStringLiteral("Polish a paper"),
        {},
        QStringLiteral(
            "Urban Green Spaces and Mental Health\n\nRecent studys show that access to parks and green spaces is like, "
            "super important for lowering stress levels in univeristy students. As cities keep growing, adding nature "
            "into city planning is more than just for looks, its actually a really important part of public health.\n\n"
            "This paper will talk about the psychological benefits of these spaces, and how they help with academic "
            "pressure. I'll use some survey data from local campuses to show that even a little bit of time in nature "
            "can help you focus way better and feel better in general.")};
    // Three entries, so the last valid index the practice step uses is 2.
    return list;
  }();
  return examples;
}

}  // namespace zq
