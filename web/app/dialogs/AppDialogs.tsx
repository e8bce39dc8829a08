// The application-wide dialogs opened through `openAbout` and `openPreferences`.
import { AboutDialog } from "./AboutDialog";
import { closeAbout, closePreferences, useAppDialogs } from "./appDialogs";
import { PreferencesDialog } from "./PreferencesDialog";

export function AppDialogs() {
  const aboutOpen = useAppDialogs((s) => s.aboutOpen);
  const preferencesOpen = useAppDialogs((s) => s.preferencesOpen);
  return (
    <>
      {aboutOpen && <AboutDialog onClose={closeAbout} />}
      {preferencesOpen && <PreferencesDialog onClose={closePreferences} />}
    </>
  );
}
