/*
 * Holds the course's word groups and theme pairs as readable stems and turns them into word
 * numbers. FillCourseTables joins each group's runs through FillRuns and takes the run lengths
 * from the same lists, then builds the pair table under the level codes 2, 4 and 8. Every stem
 * goes through WordNumber, so an unknown one raises std::out_of_range during the fill instead of
 * yielding a wrong word. The stem tables and the word table are set up during static
 * initialisation, so the fill belongs after main has started.
 */
#include "CourseTables.h"

#include "WordTable.h"

#include <initializer_list>
#include <vector>

namespace {

using Stems = std::vector<const char*>;

// A list of words in three runs, hushing, hissing and soft, written as stems.
struct Runs {
    // The rows of kGroupData are brace-initialised by position, so swapping two of these members
    // would move words to another run without a compile error. An empty run is written {} and adds
    // no words, and its count becomes 0.
    Stems hushing, hissing, soft;
};

// One row of kGroupData, also initialised by position. Run lengths are not stored here;
// FillCourseTables takes them from the vectors, so adding a stem needs no second edit to a count.
struct GroupData {
    int levels;
    Runs group;
    Runs other;
    // Counts from the front of each group run, not indices: {0, 1, 0} admits just the first
    // hissing stem, which in row 0 is "las". A count must not exceed the length of its run, and
    // putting a different stem at the front changes which word is admitted.
    int usable[3]; // hushing, hissing, soft
};

// The order of the two stems is kept as wordA and wordB, so a pair and its reverse are different
// entries.
struct PairData {
    const char* wordA;
    const char* wordB;
};

// Rows 0 to 5 carry level code 32 and each admits exactly one model word; rows 6 to 19 carry 16
// and have usable at zero throughout. The row number becomes the index in groups, so inserting a
// row in the middle renumbers those after it. Row 0 joins 3 hushing, 4 hissing and 2 soft stems
// into nine group words, at indices 0 to 2, 3 to 6 and 7 to 8. The array size has to match
// kGroupCount, which bounds the loop that reads it. A stem may serve several groups, as "wisnia"
// does in rows 2 and 4.
const GroupData kGroupData[20] = {
    // 0
    {32, {{"ptaszek", "grzyb", "jezyna"}, {"las", "sarenka", "lis", "sidla"}, {"losss", "dziupla"}},
     {{"szuflada", "szyba", "szelki", "zyrandol", "zaglowka", "zyletka", "paczka", "porecz", "oczy", "dzoker", "dzudo"}, {"kolyska", "komiks", "kaseta", "zakret", "wozy", "gazeta", "latawiec", "klocki", "cena", "pieniadze", "dzwonek"}, {"silnik", "smiglo", "sikawka", "guzik", "babcia", "ciagnik", "okucie", "godzina", "dziewiatka", "dziadek"}},
     {0, 1, 0}},
    // 1
    {32, {{"czolg"}, {"kierownica", "autobus", "samochod", "taksowka", "motocykl"}, {"ciagnik"}},
     {{"sznur", "szopa", "ptaszek", "wieza", "zonkil", "rzodkiewki", "tecza", "pieczatka", "maczuga", "dzungla"}, {"maska", "magnes", "los", "zlew", "zapalki", "ogryzek", "plecak", "noc", "owoce", "kukurydza", "pedzel"}, {"wisnia", "losss", "slimak", "ziemia", "zrebie", "nic", "bocian", "paproc", "dziupla", "dziadek", "dzida"}},
     {0, 1, 0}},
    // 2
    {32, {{"drzewo", "gruszka", "jabluszko", "orzech"}, {"ananas", "cytryna", "kokos"}, {"wisnia"}},
     {{"poduszka", "nosze", "klosz", "zagiel", "zaba", "plaza", "oczy", "czytanka", "czepek", "dzudoka", "dzin"}, {"most", "kolyska", "kapsel", "zero", "zloto", "wezel", "ulica", "tablica", "cyrkiel", "dzwonek", "dzbanek"}, {"smiglo", "sruba", "misie", "koziol", "guzik", "nic", "ciupaga", "budzik", "dzida", "lodzie"}},
     {1, 0, 0}},
    // 3
    {32, {{"szkola", "czytanka", "liczydlo"}, {"tablica", "cyrkiel", "abecadlo", "atlas", "globus", "mazak"}, {}},
     {{"szklanka", "puszka", "sznur", "zuraw", "zoltko", "wieza", "porecz", "licznik", "klacz", "dzungla", "dzokej"}, {"ananas", "lis", "kapsel", "zamek", "zakret", "gniazdo", "noc", "cyfry", "cegla", "kukurydza", "dzbanek"}, {"siodelko", "slimak", "mis", "ziemia", "ziarno", "okucie", "ciagnik", "kociol", "dzien", "dziura", "dzida"}},
     {1, 0, 0}},
    // 4
    {32, {{"gruszka", "jabluszko", "jezyna", "orzech"}, {"owoce", "arbuzy", "ananas", "cytryna", "kokos"}, {"wisnia"}},
     {{"maszt", "koszula", "kapelusz", "pozar", "filizanka", "lezak", "klucz", "liczby", "czajnik", "dzudo", "dzokej"}, {"nos", "pisanka", "lusterko", "znak", "zegar", "zamek", "kierownica", "ulica", "pajac", "pedzel", "dzwonek"}, {"sruba", "smiglo", "siekiera", "zrebie", "guzik", "bocian", "babcia", "nic", "dzialo", "dzwig", "lodzie"}},
     {0, 1, 0}},
    // 5
    {32, {{"poczta", "tusz", "pieczatka", "pocztowka"}, {"stempel", "zlotowka", "pieniadze"}, {}},
     {{"szew", "szopa", "szabla", "zoltko", "zolw", "warzywa", "warkocz", "paczek", "maczuga", "dzungla", "dzin"}, {"autobus", "kokos", "kompas", "wazon", "lizak", "blazen", "motocykl", "klocki", "cebula", "kukurydza", "dzbanek"}, {"wisnia", "sitko", "nasiona", "ziarno", "koziol", "paproc", "kociak", "dziadek", "dziupla"}},
     {1, 0, 0}},
    // 6
    {16, {{"mysz", "ptaszek", "zaba", "zolw", "zuk", "zuraw", "zyrafa", "kaczka", "klacz"}, {"lis", "lisy", "osa", "pies", "piskle", "psy", "sep", "slon", "sowa", "stonka", "sum", "koza", "zebraa", "sarenka", "tygrys", "jaskolka"}, {"slimak", "losss", "swinia", "koziol", "zrebie", "bocian", "labedz"}},
     {{"klawisz", "ogloszenie", "puszka", "rozowy", "zyrandol", "pozar", "klucz", "czepek", "czytanka", "dzem", "dzin"}, {"globus", "kaseta", "magnes", "zakret", "zero", "mazak", "tablica", "centymetr", "abecadlo", "dzbanek", "pedzel"}, {"silnik", "smiglo", "hustawka", "guzik", "galezie", "nic", "pociag", "ciupaga", "godzina", "dzialo"}},
     {0, 0, 0}},
    // 7
    {16, {{"drzewo", "grzyb", "jarzebina", "jezyna", "szyszka"}, {"listek"}, {"sidla", "paproc", "dziupla"}},
     {{"klosz", "kosz", "szklanka", "bagaze", "zagiel", "rzesy", "oczy", "teczka", "tecza", "dzudo", "dzoker"}, {"lusterko", "kapsel", "kasa", "znak", "zlew", "zamek", "widelec", "kierownica", "cyrkiel", "pieniadze", "dzwonek"}, {"siodelko", "mamusia", "spiwor", "koziol", "guzik", "babcia", "okucie", "ciagnik", "dzwig", "dziewiatka", "dzialo"}},
     {0, 0, 0}},
    // 8
    {16, {{"gruszka", "jabluszko", "orzech", "rzodkiewki", "warzywa"}, {"cebula", "kukurydza", "arbuzy", "owoce", "kapusta"}, {"wisnia", "nasiona"}},
     {{"kieliszek", "maszt", "pioropusz", "zarowka", "plaza", "grzebien", "czolg", "czajnik", "pieczatka", "dzem", "dzokej"}, {"kolyska", "maska", "kompas", "gwiazda", "blazen", "zlotowka", "kotwica", "palec", "noc", "dzwonek", "pedzel"}, {"siodlo", "sruba", "smiglo", "guzik", "nic", "ciupaga", "budzik", "dziura"}},
     {0, 0, 0}},
    // 9
    {16, {{"biszkopty", "gruszka", "szynka", "grzyb", "czekolada", "kasza", "jabluszko", "paczek", "zoltko", "rzodkiewki", "warzywa", "jezyna", "pieczarki"}, {"kokos", "kukurydza", "cukierki", "zupa", "lizak", "sol"}, {}},
     {{"koszula", "naszyjnik", "poduszka", "lyzwy", "lezak", "pozar", "liczydlo", "maczuga", "czolg", "dzoker", "dzin"}, {"sowa", "skarb", "pisanka", "znak", "zloto", "zakret", "ulica", "noc", "motocykl", "pieniadze", "pedzel"}, {"sitko", "siodelko", "mis", "guzik", "zrebie", "ciagnik", "kociak", "lodzie", "budzik", "dziura"}},
     {0, 0, 0}},
    // 10
    {16, {{"kalosz", "kalosze", "kapelusz", "kieszen", "koszula", "szalik", "szelki", "czapka"}, {"pasek"}, {"guzik", "bucik"}},
     {{"klawisz", "klosz", "ogloszenie", "warzywa", "grzyb", "filizanka", "klacz", "miecz", "czytanka", "dzoker"}, {"ananas", "deska", "los", "zebraa", "zero", "mazak", "tablica", "cytryna", "cena", "kukurydza", "dzwonek"}, {"wisnia", "sruba", "slimak", "ziemia", "ziarno", "bocian", "pociag", "paproc", "dzien", "dzwig", "dzida"}},
     {0, 0, 0}},
    // 11
    {16, {{"zaglowka", "czolg"}, {"motocykl", "wozy", "taksowka", "samochod", "samolot", "autobus", "sanki"}, {"lodzie", "ciagnik", "pociag"}},
     {{"poduszka", "kieliszek", "grosz", "wieza", "plaza", "rzepa", "haczyk", "czupryna", "czapka", "dzungla", "dzudoka"}, {"kaseta", "dres", "basen", "zero", "lizak", "brazowy", "abecadlo", "cegla", "klocki", "pieniadze", "kukurydza"}, {"misie", "hustawka", "losss", "guzik", "galezie", "nic", "ciupaga", "kociol", "labedz", "dzialo"}},
     {0, 0, 0}},
    // 12
    {16, {{"szyja", "czupryna", "oczy", "warkocz"}, {"nos", "usta", "wasy", "wlos", "jezyk", "zab", "palec"}, {}},
     {{"nosze", "muszelka", "klosz", "rzeka", "jezyna", "drzewo", "klacz", "pieczatka", "pocztowka", "dzem", "dzokej"}, {"sanki", "sad", "sep", "zlew", "zapalki", "zamek", "kierownica", "chlopiec", "pajac", "dzwonek", "dzbanek"}, {"swinia", "spiwor", "losss", "ziarno", "ziemia", "pociag", "okucie", "bocian", "godzina", "dziura"}},
     {0, 0, 0}},
    // 13
    {16, {{"rzepa", "rzodkiewki", "pieczarki"}, {"kapusta", "cebula", "kukurydza"}, {}},
     {{"poduszka", "szabla", "koszula", "zarowka", "pozar", "wieza", "maczuga", "klucz", "czupryna", "dzokej", "dzudo"}, {"los", "komiks", "most", "znak", "zabawki", "zapalki", "plecak", "kotwica", "klocki", "pedzel", "pieniadze"}, {"silnik", "hustawka", "smiglo", "guzik", "galezie", "bucik", "kociak", "pociag", "dzien", "dzwig", "dziura"}},
     {0, 0, 0}},
    // 14
    {16, {{"gruszka", "jabluszko", "jezyna", "orzech"}, {"arbuzy", "ananas", "cytryna", "kokos"}, {}},
     {{"poduszka", "szabla", "koszula", "zarowka", "pozar", "wieza", "maczuga", "klucz", "czupryna", "dzokej", "dzudo"}, {"los", "komiks", "most", "znak", "zabawki", "zapalki", "plecak", "kotwica", "klocki", "pedzel", "pieniadze"}, {"silnik", "hustawka", "smiglo", "guzik", "galezie", "bucik", "kociak", "pociag", "dzien", "dzwig", "dziura"}},
     {0, 0, 0}},
    // 15
    {16, {{"gruszka", "jabluszko", "jezyna", "orzech"}, {"arbuzy", "ananas", "cytryna", "kokos"}, {"wisnia"}},
     {{"szpilka", "szopa", "nosze", "zuk", "wieza", "zyrandol", "warkocz", "tecza", "pocztowka", "dzin", "dzudoka"}, {"autobus", "dres", "kapsel", "gazeta", "wozy", "mazak", "abecadlo", "cegla", "cymbalki", "dzwonek", "pedzel"}, {"spiwor", "sruba", "siodelko", "guzik", "zrebie", "ciagnik", "nic", "dziewiatka", "dzialo", "dziob"}},
     {0, 0, 0}},
    // 16
    {16, {{"czerwony", "czarny", "rozowy", "zolty"}, {"brazowy"}, {}},
     {{"szampan", "szew", "ogloszenie", "zuk", "rzepa", "zolw", "porecz", "pieczarki", "licznik", "dzem"}, {"studnia", "stopien", "tasak", "zero", "zab", "zakret", "piec", "motocykl", "widelec", "kukurydza", "dzbanek"}, {"sikawka", "sierp", "sidla", "ziemia", "ziarno", "paproc", "kociol", "ciupaga", "lodzie", "dziupla"}},
     {0, 0, 0}},
    // 17
    {16, {{"jarzebina", "drzewo", "jezyna", "roza", "zonkil"}, {"kaktus", "stokrotka"}, {"paproc"}},
     {{"mysz", "klisza", "kapelusz", "pozar", "lyzwy", "filizanka", "liczby", "klacz", "cztery", "dzudoka", "dzoker"}, {"list", "lis", "kapsel", "zamek", "ogryzek", "jezyk", "latawiec", "palec", "motocykl", "pieniadze", "pedzel"}, {"smiglo", "slimak", "siekiera", "guzik", "galezie", "bucik", "kociol", "babcia", "dziadek", "dzien"}},
     {0, 0, 0}},
    // 18
    {16, {{"pioropusz", "czolg"}, {"klocki", "cymbalki", "latawiec", "pajac", "kostka", "mis", "misie", "skakanka"}, {}},
     {{"puszka", "maszt", "koszula", "zadlo", "warzywa", "zaglowka", "paczek", "pieczarki", "kaczka", "dzungla", "dzem"}, {"klos", "kaseta", "globus", "zakupy", "koza", "zapalki", "owoce", "cennik", "cegla", "kukurydza", "dzbanek"}, {"wisnia", "silnik", "ziarno", "okucie", "paproc", "kociol"}},
     {0, 0, 0}},
    // 19
    {16, {{"ptaszek", "zuraw", "kaczka"}, {"osa", "jaskolka", "samolot", "sep", "sowa"}, {"bocian"}},
     {{"biszkopty", "gruszka", "klosz", "plaza", "grzebien", "brzuch", "czekolada", "czupryna", "czepek", "dzudoka"}, {"kaktus", "deska", "kasa", "ogryzek", "koza", "gniazdo", "cyrkiel", "centymetr", "cyfry", "dzbanek", "dzwonek"}, {"sierp", "siodelko", "spiwor", "koziol", "ziarno", "ciupaga", "babcia", "kociol", "dzien", "budzik"}},
     {0, 0, 0}},
};
// The outer position is the set index stored in each CPara, so the order of the sets is part of
// the data: "kalosz" stands in set 0, and "samochod" with "taksowka" in set 24. Sets range from
// one pair, as in set 4, to ten, as in set 8. A word may recur within a set: in set 3 "ananas" is
// paired with both "arbuzy" and "kokos", so the words of a set are not all distinct.
const std::vector<std::vector<PairData>> kPairsLevel2 = {
    {{"kalosz", "kalosze"}, {"czapka", "szalik"}},
    {{"jabluszko", "gruszka"}, {"wisnia", "owoce"}},
    {{"rzodkiewki", "rzepa"}, {"pieczarki", "grzyb"}, {"kapusta", "cebula"}},
    {{"arbuzy", "ananas"}, {"ananas", "kokos"}, {"cytryna", "kokos"}},
    {{"kosz", "koszyk"}},
    {{"roza", "zonkil"}, {"kaktus", "roza"}, {"stokrotka", "zonkil"}},
    {{"rozowy", "czerwony"}},
    {{"zagiel", "zaglowka"}},
    {{"slon", "zyrafa"}, {"sep", "ptaszek"}, {"mis", "misie"}, {"osa", "stonka"}, {"zolw", "zyrafa"}, {"zuraw", "ptaszek"}, {"lis", "lisy"}, {"pies", "psy"}, {"swinia", "zrebie"}, {"koza", "swinia"}},
    {{"szabla", "miecz"}},
    {{"mis", "zabawki"}},
    {{"zegar", "budzik"}},
    {{"osa", "zadlo"}},
    {{"grosz", "pieniadze"}, {"pieniadze", "kasa"}},
    {{"pieczatka", "stempel"}},
    {{"sanki", "lyzwy"}},
    {{"cztery", "zero"}, {"liczby", "cyfry"}},
    {{"lizak", "cukierki"}, {"czekolada", "lizak"}, {"czekolada", "cukierki"}},
    {{"szklanka", "filizanka"}},
    {{"szpital", "szkola"}},
    {{"dzudo", "dzudoka"}},
    {{"oczy", "uszy"}, {"uszy", "jezyk"}},
    {{"babcia", "mamusia"}},
    {{"blazen", "cyrk"}},
    {{"samochod", "taksowka"}},
};
// Set numbering starts again at 0 here, so a set index identifies a set only together with its
// level. "samochod" with "taksowka" is in set 7 at this level but in set 24 at level 2. Set 2
// lists "las" with "drzewo" and also the reverse, as set 9 does with "apteczka" and "szpital";
// each direction becomes a record of its own.
const std::vector<std::vector<PairData>> kPairsLevel4 = {
    {{"lezak", "plaza"}, {"muszelka", "plaza"}},
    {{"komiks", "czytanka"}, {"kostka", "zabawki"}, {"zabawki", "pajac"}, {"blazen", "cyrk"}},
    {{"las", "drzewo"}, {"listek", "drzewo"}, {"galezie", "patyczek"}, {"drzewo", "las"}},
    {{"ogryzek", "gruszka"}},
    {{"pieniadze", "grosz"}},
    {{"kieszen", "koszula"}},
    {{"maszt", "zaglowka"}},
    {{"samochod", "taksowka"}, {"znak", "ulica"}},
    {{"noc", "gwiazda"}, {"zuk", "stonka"}},
    {{"plaster", "apteczka"}, {"apteczka", "szpital"}, {"nosze", "szpital"}, {"szpital", "apteczka"}},
    {{"snieg", "sople"}},
    {{"nos", "jezyk"}, {"szalik", "szyja"}, {"naszyjnik", "szyja"}, {"grzebien", "czupryna"}, {"czupryna", "szampon"}, {"kapelusz", "czapka"}, {"czupryna", "warkocz"}},
    {{"zarowka", "zyrandol"}},
    {{"kieliszek", "szklanka"}, {"stol", "obrus"}},
    {{"mysz", "myszka"}},
    {{"sto", "cyfry"}, {"cena", "cennik"}, {"kasa", "pieniadze"}},
};
// Pairs are taken over as listed, without merging: "sznur" and "wezel" fill both places of set 0
// and give two equal records, while "zegar" and "godzina" in set 10 give one record for each
// direction. The length of a set is therefore not its number of different partnerships.
const std::vector<std::vector<PairData>> kPairsLevel8 = {
    {{"sznur", "wezel"}, {"sznur", "wezel"}},
    {{"kieliszek", "szampan"}},
    {{"klosz", "zarowka"}},
    {{"pasek", "suwak"}, {"szelki", "pasek"}, {"wieszak", "koszula"}, {"guzik", "koszula"}, {"kalosze", "kaluza"}, {"kaluza", "zaba"}, {"parasol", "kaluza"}},
    {{"korzen", "drzewo"}, {"deska", "patyczek"}},
    {{"dzungla", "zyrafa"}, {"dzungla", "slon"}},
    {{"dzin", "duszek"}},
    {{"zakret", "ulica"}, {"ulica", "zakret"}, {"silnik", "samochod"}, {"silnik", "taksowka"}, {"samochod", "ulica"}, {"kierownica", "autobus"}},
    {{"wioslo", "czolno"}, {"kotwica", "zaglowka"}},
    {{"latawiec", "samolot"}},
    {{"zegar", "godzina"}, {"godzina", "zegar"}},
    {{"sad", "owoce"}},
    {{"porecz", "stopien"}},
    {{"gazeta", "kiosk"}},
    {{"skarb", "zloto"}, {"sakiewka", "skarb"}, {"sakiewka", "pieniadze"}},
    {{"muszelka", "lezak"}},
    {{"szampon", "grzebien"}},
    {{"tusz", "pieczatka"}, {"pocztowka", "poczta"}, {"kiosk", "pocztowka"}},
    {{"mysz", "myszka"}},
    {{"ptaszek", "gniazdo"}, {"jaskolka", "gniazdo"}},
    {{"czytanka", "szkola"}, {"liczydlo", "szkola"}, {"tablica", "szkola"}, {"teczka", "plecak"}, {"czytanka", "abecadlo"}},
    {{"grzyb", "szyszka"}},
    {{"zakupy", "siatka"}, {"siatka", "zakupy"}},
    {{"ogloszenie", "slup"}, {"ogloszenie", "gazeta"}},
    {{"kolec", "roza"}, {"wazon", "zonkil"}, {"wazon", "roza"}},
    {{"maska", "blazen"}},
    {{"pies", "miska"}},
    {{"rysunek", "mazak"}},
    {{"cegla", "cement"}},
    {{"slonko", "gwiazda"}},
};

// Flattens three runs into one list of word numbers. The borders between the runs are not kept in
// the list, so a reader needs the counts in CGrupa to find them: the hissing run starts at the
// hushing count and the soft run at the sum of both. For row 1's group, with one hushing and five
// hissing stems, these starts are 1 and 6.
void FillRuns(const Runs& runs, DynamicArray<int>& words) {
    // Emptying first lets a list be filled again without keeping old words. An unknown stem throws
    // from the loop and leaves the list partly filled.
    words.clear();
    for (const Stems* run : {&runs.hushing, &runs.hissing, &runs.soft})
        for (const char* stem : *run)
            words.push_back(WordNumber(stem));
}

} // namespace

// Replaces whatever both tables held, so a repeated call gives the same content again. Nothing is
// rolled back when WordNumber throws: groups filled before the unknown stem stay, and the pair
// table is not touched until all groups are done.
void FillCourseTables(DynamicArray<CGrupa>& groups, PoziomGrupaPara& pairTable) {
    groups.resize(kGroupCount);
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupData& data = kGroupData[g];
        CGrupa& group = groups[g];
        FillRuns(data.group, group.groupWords);
        FillRuns(data.other, group.otherWords);
        // The counts come from the same vectors that FillRuns has just joined, so the three always
        // add up to the size of the list. Assigning them by name matters, because CGrupa declares
        // its counts soft first, the reverse of the word order.
        group.groupHushing = static_cast<int>(data.group.hushing.size());
        group.groupHissing = static_cast<int>(data.group.hissing.size());
        group.groupSoft = static_cast<int>(data.group.soft.size());
        // Positions in usable follow the word order, hushing at 0 and soft at 2, not the
        // declaration order in CGrupa. For group 2, {1, 0, 0} makes usableHushing 1, which admits
        // "drzewo" at the start of groupWords.
        group.usableHushing = data.usable[0];
        group.usableHissing = data.usable[1];
        group.usableSoft = data.usable[2];
        group.otherHushing = static_cast<int>(data.other.hushing.size());
        group.otherHissing = static_cast<int>(data.other.hissing.size());
        group.otherSoft = static_cast<int>(data.other.soft.size());
        group.levels = data.levels;
    }

    // Level codes serve directly as indices, so the highest one, 8, needs nine entries. Assigning
    // fresh empty entries also drops earlier sets, which keeps the push_back below from adding the
    // pairs a second time.
    pairTable.assign(9, GrupaPara());
    const std::pair<int, const std::vector<std::vector<PairData>>*> levels[] = {
        {2, &kPairsLevel2}, {4, &kPairsLevel4}, {8, &kPairsLevel8}};
    for (const auto& [level, sets] : levels) {
        GrupaPara& entry = pairTable[level];
        entry.resize(sets->size());
        // The set's position is recorded twice, as its place in entry and as setIndex, so a CPara
        // taken out of its list still tells its set. The pair "zuk" and "stonka" ends up at
        // pairTable[4][8][1] with setIndex 8.
        for (std::size_t s = 0; s < sets->size(); ++s)
            for (const PairData& pair : (*sets)[s])
                entry[s].push_back(
                    CPara{WordNumber(pair.wordA), WordNumber(pair.wordB), static_cast<int>(s)});
    }
}
