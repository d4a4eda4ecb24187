import com.company.zuninterface.DesktopHost;
import com.company.zuninterface.Host;
import com.company.zuninterface.PortableHost;
import com.company.zuninterface.ZUNInterface;
import com.sun.net.httpserver.HttpServer;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Supplier;

/**
 * The game's native library against a real Java machine: the outgoing calls reach the Java
 * methods of com.company.zuninterface.ZUNInterface with their arguments and types, the callbacks
 * reach the native delegates, text crosses unchanged both ways, answers given on other threads
 * reach the game on its main thread. Run: java -Djava.library.path=LIB -cp CLASSES
 * ZunBoundaryTest CONFIG_JSON. Exits 1 when a check fails.
 */
public final class ZunBoundaryTest {
    static final String TEXT = "\uD83D\uDC36 Žluťoučký kůň 你好";
    static final List<String> failures = new ArrayList<>();

    static void check(boolean ok, String what) {
        if (!ok) {
            failures.add(what);
        }
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual), what + ": expected <" + expected + "> got <" + actual + ">");
    }

    static String hex(String text) {
        StringBuilder out = new StringBuilder();
        for (byte b : text.getBytes(StandardCharsets.UTF_8)) {
            out.append(String.format("%02x", b & 0xff));
        }
        return out.toString();
    }

    static String fromHex(String hex) {
        byte[] bytes = new byte[hex.length() / 2];
        for (int i = 0; i < bytes.length; ++i) {
            bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        }
        return new String(bytes, StandardCharsets.UTF_8);
    }

    /** Runs queued answers on this (the main) thread until the recorder has count calls. */
    static List<String> awaitCalls(long recorder, int count) throws InterruptedException {
        List<String> calls = new ArrayList<>();
        long deadline = System.nanoTime() + 15_000_000_000L;
        while (calls.size() < count && System.nanoTime() < deadline) {
            ZUNInterface.runPendingCallbacks();
            calls.addAll(Arrays.asList(ZunProbe.takeCalls(recorder)));
            if (calls.size() < count) {
                Thread.sleep(5);
            }
        }
        return calls;
    }

    static void outgoingOperationsReachTheirJavaMethods() {
        RecordingHost host = new RecordingHost();
        ZUNInterface.setHost(host);
        long recorder = ZunProbe.newRecorder();
        String results = ZunProbe.runOutgoing(recorder);
        long gui = ZunProbe.handle(recorder, ZunProbe.GUI);
        List<String> expected = List.of(
                "setNetworkDelegate(long) " + ZunProbe.handle(recorder, ZunProbe.NETWORK),
                "setFileDelegate(long) " + ZunProbe.handle(recorder, ZunProbe.FILE),
                "setStoreDelegate(long) " + ZunProbe.handle(recorder, ZunProbe.STORE),
                "setGameServiceDelegate(long) " + ZunProbe.handle(recorder, ZunProbe.GAME_SERVICE),
                "signIn(boolean) true",
                "isSigned()",
                "getPlayerId()",
                "getPlayerName()",
                "openUrl(String) https://example.org/a?b=c",
                "showDialog(String,String,String,String,long) _rate_app|Rate|Žluťoučký kůň 你好 "
                        + "\uD83D\uDC36|Later,Rate|" + gui,
                "showEditDialog(String,String,String,String,String,int,int,int,long) "
                        + "_edit|T|M|OK|text|1|2|3|" + gui,
                "pickPictures(String,String,int,long) my_pets_add|Choose \uD83D\uDC36|15|" + gui,
                "logEvent(String) plain",
                "logEvent(String,double) valued|" + (double) 0.1f,
                "logEvent(String,String) NameViewedContent|{\"a\":1}",
                "logEvent(String,String,double) NameSpentCredits|{\"setId\":3}|800.5",
                "request(String,String,String,String,String,String,int) _user_data_sync|"
                        + "http://127.0.0.1:9/v3/x|X-Zun-hash@abc||{\"k\":\"\uD83D\uDC36\"}|"
                        + "|application/json; charset=utf-8||0",
                "unzipFile(String) a.zip",
                "deleteFile(String) x",
                "deleteFile(String) y",
                "fetchProductInformation()",
                "buy(String) coins_500");
        checkEquals(expected, host.calls, "outgoing calls");
        check(ZunProbe.handle(recorder, ZunProbe.NETWORK) != 0, "a delegate handle is not 0");
        checkEquals("isSigned=2|playerId=id-\uD83D\uDC36-你好|playerName=|deleteX=true"
                        + "|deleteY=false|pending=no",
                results, "outgoing results");
        ZunProbe.deleteRecorder(recorder);
    }

    static void textCrossesBothWaysUnchanged() throws InterruptedException {
        checkEquals(hex(TEXT), ZunProbe.utf8Hex(TEXT), "Java text read as UTF-8");
        checkEquals("efbfbd41", ZunProbe.utf8Hex("\uD800A"), "a lone surrogate");
        ZUNInterface.setHost(new RecordingHost());
        long recorder = ZunProbe.newRecorder();
        ZunProbe.runOutgoing(recorder);
        ZUNInterface.answerStore("_store", -131, TEXT);
        ZUNInterface.answerGameService(TEXT, -141, "");
        List<String> calls = awaitCalls(recorder, 2);
        checkEquals(List.of("onStoreResponse " + hex("_store") + " -131 " + hex(TEXT) + " main",
                            "onGameServiceResponse " + hex(TEXT) + " -141  main"),
                calls, "answers with text");
        ZunProbe.deleteRecorder(recorder);
    }

    static void aZeroHandleReadsNoString() throws InterruptedException {
        checkEquals("0 0 0", ZunProbe.countStringReads(0, TEXT), "string access with handle 0");
        long recorder = ZunProbe.newRecorder();
        checkEquals("14 14 14", ZunProbe.countStringReads(recorder, TEXT),
                "string access with handles: every string read once and released");
        checkEquals(8, ZunProbe.takeCalls(recorder).length, "calls with handles");
        ZunProbe.deleteRecorder(recorder);
    }

    static void aClickOnTheSecondButtonIsIndexOne() throws InterruptedException {
        InputStream savedIn = System.in;
        System.setIn(new ByteArrayInputStream("2\n".getBytes(StandardCharsets.UTF_8)));
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        ZUNInterface.setHost(new DesktopHost(new PrintStream(printed, true, StandardCharsets.UTF_8)));
        long recorder = ZunProbe.newRecorder();
        ZunProbe.showDialog("_rate_app", "Later,Rate", recorder);
        List<String> calls = awaitCalls(recorder, 1);
        System.setIn(savedIn);
        checkEquals(List.of("onDialogButtonClick " + hex("_rate_app") + " 1  main"), calls,
                "dialog click");
        String shown = printed.toString(StandardCharsets.UTF_8);
        check(shown.contains("1) Later") && shown.contains("2) Rate"), "alert printed: " + shown);
        ZunProbe.deleteRecorder(recorder);
    }

    static void getAppConfigStoresAndReturnsTheConfiguration(Path configFile) throws Exception {
        String url = Files.readString(configFile).replaceAll("(?s).*\"apiUrl\"\\s*:\\s*\"([^\"]*)\".*", "$1");
        String json = ZUNInterface.getAppConfig();
        checkEquals(ZunProbe.configJson(), json, "getAppConfig against ZunConfig");
        check(json.startsWith("{\"apiUrl\":\"" + url + "\""), "configuration: " + json);
        check(!json.contains("localKey") && !json.contains("appSecretKey"), "no key in " + json);
    }

    static void answersFromOtherThreadsReachTheMainThread() throws Exception {
        ZUNInterface.setHost(new RecordingHost());
        long recorder = ZunProbe.newRecorder();
        ZunProbe.runOutgoing(recorder);
        Thread worker = new Thread(() -> ZUNInterface.answerRequest("_t", 0, "body", "{}", "p"));
        worker.start();
        worker.join();
        checkEquals(0, ZunProbe.takeCalls(recorder).length, "nothing delivered on the worker");
        checkEquals(1, ZUNInterface.runPendingCallbacks(), "answers queued for the main thread");
        checkEquals(List.of("onNetworkRequestResponse " + hex("_t") + " 0 " + hex("body") + " "
                                + hex("{}") + " " + hex("p") + " main"),
                Arrays.asList(ZunProbe.takeCalls(recorder)), "delivered on the main thread");
        ZunProbe.deleteRecorder(recorder);
    }

    static void answersForAGoneDelegateAreDropped() throws Exception {
        ZUNInterface.setHost(new RecordingHost());
        long gone = ZunProbe.newRecorder();
        ZunProbe.runOutgoing(gone);
        long goneGui = ZunProbe.handle(gone, ZunProbe.GUI);
        ZunProbe.deleteRecorder(gone);
        long live = ZunProbe.newRecorder();
        // Registered handles are never reused, so the new recorder's are not the old ones.
        check(ZunProbe.handle(live, ZunProbe.GUI) != goneGui, "a handle is not reused");
        ZUNInterface.answerStore("_store", -136, "{}");
        ZUNInterface.answerDialog("_rate_app", 0, "", goneGui);
        checkEquals(2, ZUNInterface.runPendingCallbacks(), "answers run");
        checkEquals(0, ZunProbe.takeCalls(live).length, "nothing reached another delegate");
        ZunProbe.deleteRecorder(live);
    }

    static void noHostIsMadeForTheApplication() throws Exception {
        // The first touch of ZUNInterface: its set-up makes no DesktopHost (java.net.http).
        check(!(ZUNInterface.getHost() instanceof DesktopHost), "the default host is no DesktopHost");
        // What a phone loads names no class of java.net.http.
        for (String name : List.of("ZUNInterface", "Host", "NoHost", "SandboxHost", "PortableHost")) {
            String path = "com/company/zuninterface/" + name + ".class";
            try (InputStream in = ClassLoader.getSystemResourceAsStream(path)) {
                check(in != null, path + " is on the class path");
                if (in != null) {
                    String bytes = new String(in.readAllBytes(), StandardCharsets.ISO_8859_1);
                    check(!bytes.contains("java/net/http"), name + " uses java.net.http");
                }
            }
        }
    }

    static void theHostsAnswerRequestsOverHttp() throws Exception {
        PrintStream quiet = new PrintStream(new ByteArrayOutputStream());
        hostAnswersRequestsOverHttp("DesktopHost", () -> new DesktopHost(quiet));
        hostAnswersRequestsOverHttp("PortableHost", () -> new PortableHost(quiet));
    }

    static void hostAnswersRequestsOverHttp(String name, Supplier<Host> makeHost)
            throws Exception {
        HttpServer server = HttpServer.create(new InetSocketAddress("127.0.0.1", 0), 0);
        List<String> seen = new ArrayList<>();
        server.createContext("/", exchange -> {
            byte[] body = exchange.getRequestBody().readAllBytes();
            synchronized (seen) {
                seen.add(exchange.getRequestMethod() + " " + exchange.getRequestURI() + " "
                        + exchange.getRequestHeaders().getFirst("X-Zun-hash") + " "
                        + exchange.getRequestHeaders().getFirst("Content-Type") + " "
                        + new String(body, StandardCharsets.UTF_8));
            }
            boolean down = exchange.getRequestURI().getPath().equals("/down");
            byte[] answer = (down ? "{\"error\":-503}" : "{\"error\":0}").getBytes(StandardCharsets.UTF_8);
            exchange.getResponseHeaders().add("X-Zun-Hash", "h123");
            exchange.getResponseHeaders().add("X-Zun-Hash-Prefix", "pre");
            exchange.sendResponseHeaders(down ? 503 : 200, answer.length);
            try (OutputStream out = exchange.getResponseBody()) {
                out.write(answer);
            }
        });
        server.start();
        String base = "http://127.0.0.1:" + server.getAddress().getPort();
        try {
            ZUNInterface.setHost(new RecordingHost());
            long recorder = ZunProbe.newRecorder();
            ZunProbe.runOutgoing(recorder);
            Host host = makeHost.get();
            host.request("_user_data_sync", base + "/v3/set", "X-Zun-hash@abc", "", TEXT,
                    "|application/json; charset=utf-8|", 0);
            List<String> calls = awaitCalls(recorder, 1);
            host.request("_app_data_sync", base + "/down", "", "", "", "", 0);
            calls.addAll(awaitCalls(recorder, 1));
            host.request("_ftp", "ftp://127.0.0.1/x", "", "", "", "", 0);
            calls.addAll(awaitCalls(recorder, 1));
            checkEquals(3, calls.size(), name + " answers: " + calls);
            if (calls.size() == 3) {
                String[] ok = calls.get(0).split(" ", -1);
                checkEquals("0", ok[2], name + " code of a 200 answer");
                checkEquals("{\"error\":0}", fromHex(ok[3]), name + " body");
                String headers = fromHex(ok[4]);
                check(headers.contains("\"X-Zun-Hash\":\"h123\""), name + " headers JSON: " + headers);
                checkEquals("pre", fromHex(ok[5]), name + " hash prefix");
                checkEquals("-503", calls.get(1).split(" ")[2], name + " code of a 503 answer");
                checkEquals("{\"error\":-503}", fromHex(calls.get(1).split(" ")[3]),
                        name + " body of a 503 answer");
                checkEquals("-120", calls.get(2).split(" ")[2], name + " code of a refused URL");
            }
            synchronized (seen) {
                checkEquals(List.of("POST /v3/set abc application/json; charset=utf-8 " + TEXT,
                                    "GET /down null null "),
                        seen, name + " requests the server saw");
                seen.clear();
            }
            ZunProbe.deleteRecorder(recorder);
        } finally {
            server.stop(0);
        }
    }

    /** A phone host's picker: it answers on its own thread, as a picker activity would. */
    static final class PickerHost extends RecordingHost {
        final String[] answer;

        PickerHost(String[] answer) {
            this.answer = answer;
        }

        @Override
        public void pickPictures(String tag, String title, int maxCount, long d) {
            super.pickPictures(tag, title, maxCount, d);
            new Thread(() -> ZUNInterface.answerPictures(tag, answer, d)).start();
        }
    }

    static void picturesChosenOnThePhoneReachTheGame() throws InterruptedException {
        final String photo = "/data/user/0/app/cache/pick/\uD83D\uDC36 Rex.jpg";
        Object[][] cases = {
            {"two photos", new PickerHost(new String[] {photo, "/cache/b.png"}), 2,
                photo + "\n/cache/b.png\n"},
            {"a line break cannot be handed over", new PickerHost(new String[] {"/a\nb.jpg", "/c.jpg"}), 1,
                "/c.jpg\n"},
            {"none chosen", new PickerHost(new String[0]), 0, ""},
            {"no picker", new PickerHost(null), ZUNInterface.PICTURES_UNAVAILABLE, ""},
            {"a host without a picker of its own",
                new DesktopHost(new PrintStream(new ByteArrayOutputStream(), true,
                        StandardCharsets.UTF_8)),
                ZUNInterface.PICTURES_UNAVAILABLE, ""},
        };
        for (Object[] c : cases) {
            ZUNInterface.setHost((Host) c[1]);
            long recorder = ZunProbe.newRecorder();
            ZunProbe.pickPictures("my_pets_add", 15, recorder);
            List<String> calls = awaitCalls(recorder, 1);
            checkEquals(List.of("onDialogButtonClick " + hex("my_pets_add") + " " + c[2] + " "
                                + hex((String) c[3]) + " main"),
                    calls, "pictures, " + c[0]);
            ZunProbe.deleteRecorder(recorder);
        }
    }

    public static void main(String[] args) throws Exception {
        noHostIsMadeForTheApplication();
        outgoingOperationsReachTheirJavaMethods();
        textCrossesBothWaysUnchanged();
        aZeroHandleReadsNoString();
        aClickOnTheSecondButtonIsIndexOne();
        picturesChosenOnThePhoneReachTheGame();
        getAppConfigStoresAndReturnsTheConfiguration(Path.of(args[0]));
        answersFromOtherThreadsReachTheMainThread();
        answersForAGoneDelegateAreDropped();
        theHostsAnswerRequestsOverHttp();
        for (String failure : failures) {
            System.out.println("FAILED: " + failure);
        }
        System.out.println(failures.isEmpty() ? "all boundary checks passed"
                                              : failures.size() + " boundary checks failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
