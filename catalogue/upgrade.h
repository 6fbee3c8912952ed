#pragma once

#include <QString>

namespace vantuna {

// What the upgrade shows while it works: the form's caption and progress bar. Tests record it.
class UpgradeView
{
public:
    virtual ~UpgradeView() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void step() = 0;
};

enum class UpgradeOutcome
{
    NotNeeded, // mp3.db has the current layout; the trigger mp3new.db is deleted
    Upgraded   // mp3.db now holds the old records in the current layout
};

// The old layout of the catalogue had fewer fields than the current one.
inline constexpr int CurrentLayoutFieldCount = 12;

// Moves the old catalogue mp3.db of the folder into the empty current-layout table mp3new.db
// and puts the result in place of mp3.db. A failure or a crash at any moment leaves either the
// old catalogue with mp3new.db beside it (the next start tries again) or the new catalogue.
UpgradeOutcome UpgradeCatalogue(const QString& programFolder, UpgradeView& view);

} // namespace vantuna
