/*
 * Builds four lookup sets of lower-case locale codes from space-separated literal lists and checks
 * a language, region and script against them. instance() returns one function-local static object,
 * whose private constructor turns each list into a set with toSet. After that, the sets are only
 * read. verifyComponents lower-cases each part before each lookup, so callers may pass codes in
 * any case, such as "US" or "Latn". The detectors call it after they pull the parts out of a
 * folder name.
 */
#include "cli/detector/LocaleDefFile.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::detector {

namespace {

// The lists in alphabetical order, space separated.
constexpr std::string_view kTwoLetterLanguages =
    "aa ab ae af ak am an ar as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de dv dz ee "
    "el en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht hu hy hz ia id ig ii ik in is it "
    "iu iw ja ji jv jw ka kg ki kj kk kl km kn ko kr ks ku kv kw ky la lb lg li ln lo lt lu lv mg mh mi mk ml mn "
    "mo mr ms mt na nb nd ne ng nl nn no nr nv ny oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se sg "
    "sh si sk sl sm sn so sq sr ss st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa "
    "wo xh yi yo za zh zu ";

// Holds two-letter and three-letter codes together, and it is the only set verifyComponents checks
// a language against; each list ends with a space, and toSet copes with or without one.
constexpr std::string_view kLanguages =
    "aa aar ab abk ace ach ada adp ady ae aeb af afr agq ain aju ak aka akk akz alb ale aln als alt am amh an ang "
    "anp ar ara arb arc arg arm arn aro arp arq ars arw ary arz as asa asm ast av ava ave avk awa ay aym ayr az "
    "aze azj ba bak bal bam ban baq bar bas bax bbc bbj bcc bcl be bej bel bem ben bew bez bfd bfq bg bgn bh bho "
    "bi bih bik bin bis bjn bkm bla bm bn bo bod bos bpy bqi br bra bre brh brx bs bss bua bug bul bum bur bxk "
    "bxr byn byv ca cad car cat cay cch ccp ce ceb ces cgg ch cha che chi chk chm chn cho chp chr chu chv chy cic "
    "ckb cld cmn cnr co cop cor cos cps cr cre crh crs cs csb cu cv cwd cy cym cze da dak dan dar dav de del den "
    "deu dgo dgr dhd dik din diq div dje doi drh drw dsb dtp dua dum dut dv dyo dyu dz dzo ebu ee efi egl egy eka "
    "ekk el ell emk en eng enm eo epo es esk est esu et eu eus ewe ewo ext fa fan fao fas fat ff fi fij fil fin "
    "fit fj fo fon fr fra frc fre frm fro frp frr frs fry fuc ful fur fy ga gaa gag gan gay gaz gba gbo gbz gd "
    "geo ger gez gil gl gla gle glg glk glv gmh gn gno goh gom gon gor got grb grc gre grn gsw gu guc gug guj gur "
    "guz gv gwi gya ha hai hak hat hau haw hbs hdn he hea heb her hi hif hil hin hit hmn hmo ho hr hrv hsb hsn ht "
    "hu hun hup hy hye hz ia iba ibb ibo ice id ig ii iii ik ike iku ilo in ina ind inh ipk is isl it ita iu iw "
    "izh ja jam jav jgo ji jmc jpn jpr jrb jut jv jw ka kaa kab kac kaj kal kam kan kas kat kau kaz kbd kcg kde "
    "kea kfo kg kgp kha khk khm khq khw ki kik kin kir kiu kj kk kkj kl kln km kmb kmr kn knc kng knn ko koi kok "
    "kom kon kor kos kpe kpv kr krc kri krj krl kru ks ksb ksf ksh ktr ku kua kum kur kut kv kw ky kzj kzt la lad "
    "lag lah lam lao lat lav lb lez lfn lg li lij lim lin lit liv lkt lmo ln lo lol loz lrc lt ltg ltz lu lua lub "
    "lug lui lun luo lus luy lv lvs lzh lzz mac mad maf mag mah mai mak mal man mao mar mas may mdf mdr men mer "
    "mfe mg mgh mgo mh mhr mi mic min mk mkd ml mlg mlt mn mnc mni mnk mo moh mol mon mos mr mri mrj ms msa mt "
    "mua mup mus mwl mwr mwv my mya myv mzn na nan nap naq nau nav nb nbl nd nde ndo nds ne nep new ng nia niu "
    "njo nl nld nmg nn nnh nno no nob nog non nor nov npi nqo nr nso nus nv ny nya nym nyn nyo nzi oc oci oj ojg "
    "oji om or ori orm ory os osa oss pa pag pal pam pan pap pau pbu pcd pcm pdc pdt peo per pes pfl phn pi pl "
    "pli plt pms pnb pnt pol pon por prg pro prs ps pt pus qu quc que qug quz raj rap rar rgn rif rm rmy rn ro "
    "rof roh rom ron rtm ru rue rug rum run rup rus rw rwk sa sad sag sah sam san saq sas sat saz sbp sc scc scn "
    "sco scr sd sdc sdh se see seh sei sel ses sg sga sgs sh shi shn si sid sin sk sl sli slk slo slv sly sm sma "
    "sme smj smn smo sms sn sna snd snk so som sot spa spy sq sqi sr src srd srn srp srr ss ssw ssy st stq su suk "
    "sun sus sv sw swa swb swc swe swh syr szl ta tah tam tat tcy tdu te tel tem teo ter tet tg tgk tgl th tha ti "
    "tib tig tir tiv tk tkl tkr tl tli tly tmh tn tnf to tog ton tpi tr tru trv ts tsd tsi tsn tso tt ttq ttt tuk "
    "tum tur tvl tw twi twq ty tyv tzm udm ug uga uig uk ukr umb umu ur urd uz uzb uzn vai ve vec ven vep vi vie "
    "vls vmf vo vol vot vro vun wa wae wal war was wbp wel wln wo wol wuu xal xh xho xmf xog xpe xsl yao yap yav "
    "ybb ydd yi yid yo yor yrl yue za zai zap zea zen zgh zh zha zho zsm zu zul zun zyb zza ";

// Lookups compare whole strings, so a region given as "US" matches only because verifyComponents
// lower-cases it to "us" first; the numeric entries are matched the same way, as text.
constexpr std::string_view kRegions =
    "001 150 419 ac ad ae af ag ai al am ao ar as at au aw ax az ba bb bd be bf bg bh bi bj bl bm bn bo bok bq br "
    "bs bt bw by bz ca cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz de dg dj dk dm do dz ea ec ee eg eh "
    "er es et fi fj fk fm fo fr ga gb gd ge gf gg gh gi gl gm gn gp gq gr gt gu gw gy hk hn hr ht hu ic id ie il "
    "im in io iq ir is it je jm jo jp ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma mc md "
    "me mf mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nu nyn nz om pa pe "
    "pf pg ph pk pl pm pn pr ps pt pw py qa re ro rs ru rw sa sb sc sd se sg sh si sj sk sl sm sn so sr ss st sv "
    "sx sy sz ta tc td tf tg th tj tk tl tm tn to tr tt tv tw tz ua ug um us uy uz va vc ve vg vi vn vu wf ws xk "
    "ye yt za zm zw ";

// Stored lower-case, so a title-cased script such as "Latn" is found as "latn" after lower-casing.
constexpr std::string_view kScripts =
    "arab armn beng cakm cans cyrl deva ethi geor grek gujr guru hans hant hebr java jpan kana khmr knda kore "
    "laoo latn mlym mtei mymr nkoo olck orya osge sind sinh sund syrc taml telu tfng thaa thai tibt vaii yiii ";

// Splits on single spaces. For "aa ab ", the first space is at 2, giving "aa", and start becomes
// 3; the next is at 5, giving "ab", and start becomes 6, which is the size, so the loop ends.
// Repeated codes collapse into one set entry.
std::unordered_set<std::string> toSet(std::string_view list) {
  std::unordered_set<std::string> codes;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find(' ', start);
    // With no trailing space, the last code runs to the end of the list instead of being dropped.
    const std::size_t stop = end == std::string_view::npos ? list.size() : end;
    // Skips the empty pieces that a leading space or two spaces in a row would otherwise add to
    // the set.
    if (stop > start) {
      codes.emplace(list.substr(start, stop - start));
    }
    // When no space was found, start becomes size + 1, which ends the loop.
    start = stop + 1;
  }
  return codes;
}

} // namespace

// The static is built on the first call, and C++ makes that first initialisation thread-safe;
// every caller shares the same read-only sets.
const LocaleDefFile &LocaleDefFile::instance() {
  static const LocaleDefFile file;
  return file;
}

// The constructor is private, so instance() is the only way to get these sets.
LocaleDefFile::LocaleDefFile()
    : twoLetterLanguages_(toSet(kTwoLetterLanguages)), languages_(toSet(kLanguages)), regions_(toSet(kRegions)),
      scripts_(toSet(kScripts)) {}

// Example: ("EN", "us", absent) looks up "en", then "us", and skips the script, so the result is
// true. A region or script counts only when present and not blank per unicode::isBlank; otherwise
// it is not checked at all.
bool LocaleDefFile::verifyComponents(std::string_view language, const std::optional<std::string> &region,
                                     const std::optional<std::string> &script) const {
  namespace unicode = platform::unicode;
  // The language is always checked, with no blank exemption, and only against languages_;
  // twoLetterLanguages_ plays no part here.
  if (!languages_.contains(unicode::toLowerCase(language))) {
    return false;
  }
  if (region && !unicode::isBlank(*region) && !regions_.contains(unicode::toLowerCase(*region))) {
    return false;
  }
  // The script is the last check, so its lookup result is the answer.
  if (script && !unicode::isBlank(*script)) {
    return scripts_.contains(unicode::toLowerCase(*script));
  }
  return true;
}

} // namespace cli::detector
