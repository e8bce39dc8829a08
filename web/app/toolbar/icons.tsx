// The application's icons: square drawings on a 640 × 640 grid in the current text colour.
import type { SVGProps } from "react";

export type IconProps = SVGProps<SVGSVGElement>;

function Icon({ children, ...props }: IconProps & { children: React.ReactNode }) {
  return (
    <svg
      viewBox="0 0 640 640"
      fill="currentColor"
      stroke="currentColor"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...props}
    >
      {children}
    </svg>
  );
}

/** Action lines: a block of running text with a marker at its head. */
export function ActionIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="80" y="120" width="90" height="90" rx="16" stroke="none" />
      <g fill="none" strokeWidth="48">
        <path d="M240 165H560" />
        <path d="M80 320H560" />
        <path d="M80 470H420" />
      </g>
    </Icon>
  );
}

/** Dialogue: a speech balloon with its tail. */
export function DialogueIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path
        fill="none"
        strokeWidth="44"
        d="M320 110C180 110 90 190 90 290c0 60 34 112 88 146l-28 94 112-62c18 3 38 5 58 5 140 0 230-80 230-183S460 110 320 110Z"
      />
      <circle cx="230" cy="292" r="30" stroke="none" />
      <circle cx="320" cy="292" r="30" stroke="none" />
      <circle cx="410" cy="292" r="30" stroke="none" />
    </Icon>
  );
}

/** Scene heading: a clapperboard. */
export function SceneIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="96" y="260" width="448" height="280" rx="28" fill="none" strokeWidth="44" />
      <path fill="none" strokeWidth="40" d="M96 236l420-108 22 82-420 108z" />
      <path fill="none" strokeWidth="36" d="M196 210l54 62M316 180l54 62M436 150l54 62M96 330H544" />
    </Icon>
  );
}

function gearPath(cx: number, cy: number, outer: number, inner: number, teeth: number): string {
  const points: string[] = [];
  for (let i = 0; i < teeth * 2; i++) {
    const r = i % 2 === 0 ? outer : inner;
    const a0 = ((i - 0.28) * Math.PI) / teeth;
    const a1 = ((i + 0.28) * Math.PI) / teeth;
    points.push(`${(cx + r * Math.cos(a0)).toFixed(1)} ${(cy + r * Math.sin(a0)).toFixed(1)}`);
    points.push(`${(cx + r * Math.cos(a1)).toFixed(1)} ${(cy + r * Math.sin(a1)).toFixed(1)}`);
  }
  return `M${points.join("L")}Z`;
}

const gear = gearPath(320, 320, 250, 190, 8);

/** The gear. */
export function SettingsIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d={gear} fill="none" strokeWidth="40" />
      <circle cx="320" cy="320" r="78" fill="none" strokeWidth="40" />
    </Icon>
  );
}

/** Project settings: a bound script with slider knobs on its cover. */
export function ProjectSettingsIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="130" y="80" width="380" height="480" rx="30" fill="none" strokeWidth="40" />
      <g fill="none" strokeWidth="36">
        <path d="M210 220H430" />
        <path d="M210 320H430" />
        <path d="M210 420H430" />
      </g>
      <circle cx="280" cy="220" r="34" stroke="none" />
      <circle cx="380" cy="320" r="34" stroke="none" />
      <circle cx="250" cy="420" r="34" stroke="none" />
    </Icon>
  );
}

/** Characters: two figures, one behind the other. */
export function CharactersIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="250" cy="220" r="90" stroke="none" />
      <path stroke="none" d="M80 520c0-110 76-180 170-180s170 70 170 180z" />
      <circle cx="440" cy="250" r="70" stroke="none" opacity="0.6" />
      <path stroke="none" opacity="0.6" d="M440 350c76 0 130 60 130 170H450c0-70-20-122-60-160 16-6 32-10 50-10z" />
    </Icon>
  );
}

/** Scenes: a strip of film frames. */
export function ScenesIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="140" y="70" width="360" height="500" rx="30" fill="none" strokeWidth="40" />
      <path fill="none" strokeWidth="36" d="M140 237H500M140 403H500" />
      <g stroke="none">
        <rect x="80" y="120" width="40" height="50" rx="8" />
        <rect x="80" y="295" width="40" height="50" rx="8" />
        <rect x="80" y="470" width="40" height="50" rx="8" />
        <rect x="520" y="120" width="40" height="50" rx="8" />
        <rect x="520" y="295" width="40" height="50" rx="8" />
        <rect x="520" y="470" width="40" height="50" rx="8" />
      </g>
    </Icon>
  );
}

function SortIcon({ down, ...props }: IconProps & { down: boolean }) {
  return (
    <Icon {...props}>
      <path fill="none" strokeWidth="44" d={down ? "M170 110V520M90 440l80 80 80-80" : "M170 530V120M90 200l80-80 80 80"} />
      <g stroke="none">
        <rect x="320" y="130" width={down ? 240 : 90} height="56" rx="14" />
        <rect x="320" y="292" width="165" height="56" rx="14" />
        <rect x="320" y="454" width={down ? 90 : 240} height="56" rx="14" />
      </g>
    </Icon>
  );
}

/** Sorting from the least upwards. */
export function SortAscendingIcon(props: IconProps) {
  return <SortIcon down={false} {...props} />;
}

/** Sorting from the greatest downwards. */
export function SortDescendingIcon(props: IconProps) {
  return <SortIcon down {...props} />;
}

function Page({ children, ...props }: IconProps & { children?: React.ReactNode }) {
  return (
    <Icon {...props}>
      <path fill="none" strokeWidth="40" d="M150 70H400L510 180V570H150Z" />
      <path fill="none" strokeWidth="32" d="M400 70V180H510" />
      {children}
    </Icon>
  );
}

/** A PDF file: a page with a fixed, printed block. */
export function PdfIcon(props: IconProps) {
  return (
    <Page {...props}>
      <rect x="215" y="300" width="230" height="170" rx="18" stroke="none" />
    </Page>
  );
}

/** A Word document: a page with a W. */
export function WordIcon(props: IconProps) {
  return (
    <Page {...props}>
      <path fill="none" strokeWidth="40" d="M210 290l45 190 65-140 65 140 45-190" />
    </Page>
  );
}

/** A plain-text file: a page of lines. */
export function TextFileIcon(props: IconProps) {
  return (
    <Page {...props}>
      <path fill="none" strokeWidth="32" d="M220 280H440M220 370H440M220 460H360" />
    </Page>
  );
}

type Side = "top" | "right" | "bottom" | "left";

const sidePaths: Record<Side, string> = {
  top: "M110 110H530",
  right: "M530 110V530",
  bottom: "M110 530H530",
  left: "M110 110V530",
};

function BorderIcon({ side, ...props }: IconProps & { side: Side }) {
  return (
    <Icon {...props}>
      <rect x="110" y="110" width="420" height="420" fill="none" strokeWidth="20" strokeDasharray="20 36" opacity="0.55" />
      <path fill="none" strokeWidth="56" d={sidePaths[side]} />
    </Icon>
  );
}

/** The top edge of a cell's border. */
export function BorderTopIcon(props: IconProps) {
  return <BorderIcon side="top" {...props} />;
}
/** The right edge of a cell's border. */
export function BorderRightIcon(props: IconProps) {
  return <BorderIcon side="right" {...props} />;
}
/** The bottom edge of a cell's border. */
export function BorderBottomIcon(props: IconProps) {
  return <BorderIcon side="bottom" {...props} />;
}
/** The left edge of a cell's border. */
export function BorderLeftIcon(props: IconProps) {
  return <BorderIcon side="left" {...props} />;
}
