// The application-wide dialogs opened through `openAbout`, `openPreferences` and `openExport`.
import { useAppStore } from "../../store";
import { exportPlainText, exportWordDocument } from "../../workflows/documentExport";
import { runPdfExport } from "../../workflows/pdfExport";
import { AboutDialog } from "./AboutDialog";
import { closeAbout, closeExport, closePreferences, useAppDialogs } from "./appDialogs";
import { ExportDialog } from "./ExportDialog";
import { PreferencesDialog } from "./PreferencesDialog";
import { UpdateDialog } from "./UpdateDialog";
import { dismissUpdateOffer, useUpdateOffer } from "./updateOffer";

export function AppDialogs() {
  const aboutOpen = useAppDialogs((s) => s.aboutOpen);
  const preferencesOpen = useAppDialogs((s) => s.preferencesOpen);
  const exportOpen = useAppDialogs((s) => s.exportOpen);
  const hasCastSheet = useAppStore((s) => s.castSheet.pages.length > 0);
  const update = useUpdateOffer();
  return (
    <>
      {update && <UpdateDialog key={update.handle.rid} info={update} onDismiss={dismissUpdateOffer} />}
      {aboutOpen && <AboutDialog onClose={closeAbout} />}
      {preferencesOpen && <PreferencesDialog onClose={closePreferences} />}
      {exportOpen && (
        <ExportDialog
          hasCastSheet={hasCastSheet}
          wordAndTextAvailable
          onExportPdf={(layout, cover, cast) => {
            closeExport();
            void runPdfExport(layout, cover, cast);
          }}
          onExportWord={(options, cover, cast) => void exportWordDocument(closeExport, options, cover, cast)}
          onExportTxt={() => void exportPlainText(closeExport)}
          onCancel={closeExport}
        />
      )}
    </>
  );
}
