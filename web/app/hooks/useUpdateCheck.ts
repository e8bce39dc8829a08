import { useEffect } from "react";
import { silentUpdateCheck } from "../../workflows/update";
import { offerUpdate } from "../dialogs/updateOffer";

/** Once at start: a newer version the writer has not skipped is offered. */
export function useSilentUpdateCheck(): void {
  useEffect(() => {
    let gone = false;
    void silentUpdateCheck(() => gone, offerUpdate);
    return () => {
      gone = true;
    };
  }, []);
}
