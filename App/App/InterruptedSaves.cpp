/*
 * Goes through the saves the file writer reports as interrupted and settles them one by one:
 * silently when the target holds a whole version, otherwise by asking the user, with a second
 * message if the restore fails.
 */
#include "App/App/InterruptedSaves.h"

#include "Lib/MessageBox.h"
#include "nativedlg/FileWriter.h"

#include <QMessageBox>

void CInterruptedSaves::Offer(QWidget *parent)
{
    using TE::FileWrite::SInterruptedSave;
    for (const SInterruptedSave &save : TE::FileWrite::FindInterruptedSaves()) {
        if (save.nState == SInterruptedSave::HoldsOld || save.nState == SInterruptedSave::HoldsNew) {
            // Nothing of the file is lost: it holds one whole version.
            TE::FileWrite::ForgetInterruptedSave(save);
            continue;
        }
        // Only targets without a whole version get here. Every state other than Missing takes the
        // second wording, so a state added to the enum would be described as a partial file unless
        // it is handled here.
        const QString what = save.nState == SInterruptedSave::Missing
                                 ? QStringLiteral("The file no longer exists.")
                                 : QStringLiteral("The file may hold only part of the new text.");
        const int answer = TE::Base::ShowMessage(
            parent,
            QMessageBox::Warning,
            QStringLiteral("Interrupted save"),
            QStringLiteral("Saving ") + save.sTarget + QStringLiteral(" was interrupted. ") + what
                + QStringLiteral("\nIts content from before that save was kept in ") + save.sCopy
                + QStringLiteral(".\nRestore the file from that copy?"),
            QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes);
        // Any answer but Yes counts as No, so the target is overwritten only on an explicit Yes.
        if (answer != QMessageBox::Yes) {
            TE::FileWrite::KeepInterruptedSave(save);
            continue;
        }
        QString error;
        // The error text is read only on failure, and a failure does not end the loop: the
        // remaining saves are still offered.
        if (!TE::FileWrite::RestoreInterruptedSave(save, &error)) {
            TE::Base::ShowMessage(parent,
                                  QMessageBox::Warning,
                                  QStringLiteral("Interrupted save"),
                                  QStringLiteral("Cannot restore ") + save.sTarget + QStringLiteral(": ") + error
                                      + QStringLiteral(". The copy stays in ") + save.sCopy + QLatin1Char('.'),
                                  QMessageBox::Ok,
                                  QMessageBox::Ok);
        }
    }
}
