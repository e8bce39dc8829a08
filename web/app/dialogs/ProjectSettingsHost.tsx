import { exportDraftFile, importDraftFile } from "../../workflows/fileOps";
import { ProjectSettingsDialog } from "./ProjectSettingsDialog";
import { closeProjectSettings, useProjectSettingsOpen } from "./projectSettingsOpener";

/** The project settings dialog while it is open; a fresh one each time it opens. */
export function ProjectSettingsHost() {
  const open = useProjectSettingsOpen((s) => s.open);
  if (!open) return null;
  return (
    <ProjectSettingsDialog
      onClose={closeProjectSettings}
      onExportDraft={(id) => void exportDraftFile(id)}
      onImportDraft={() => {
        closeProjectSettings();
        void importDraftFile();
      }}
    />
  );
}
