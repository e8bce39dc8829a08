// A six-person script whose force layout leaves a crossing for the untangling to remove.

import { body, d, s } from "./graphScripts";

export const sixPeopleScript = body(
  s("駅前"),
  d("美咲", "先生、おはようございます。"),
  d("先生", "おはよう。"),
  s("教室"),
  d("先生", "花子、健一、静かに。"),
  d("花子", "はーい。"),
  s("廊下"),
  d("健一", "花子、待って。"),
  s("屋上"),
  d("太郎", "美咲、先生が呼んでる。"),
  s("帰り道"),
  d("花子", "健一、また明日。"),
  s("台所"),
  d("母", "もう夕飯よ。"),
  s("職員室"),
  d("先生", "お母様、太郎くんのことで……"),
  d("母", "太郎が何か？"),
);
