package com.company.zuninterface;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.net.ConnectException;
import java.net.URI;
import java.net.UnknownHostException;
import java.net.http.HttpClient;
import java.net.http.HttpConnectTimeoutException;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.net.http.HttpTimeoutException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.time.Duration;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletionException;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

/**
 * The reference platform for a desktop Java VM: requests through java.net.http, alerts on
 * standard output (answered by a button number on standard input), links and analytics printed,
 * a store that sells for nothing and a local game-service account. It is the partner of the
 * boundary tests and a template for a phone build, not a second game.
 */
public class DesktopHost implements Host {
    // Result codes of network answers, as the desktop's native platform side gives them.
    static final int OK = 0;
    static final int MAINTENANCE = -503;
    static final int HTTP_STATUS = -115;
    static final int HOST_NOT_FOUND = -116;
    static final int CONNECT_FAILED = -117;
    static final int TIMED_OUT = -118;
    static final int TRANSFER_FAILED = -119;
    static final int BAD_REQUEST = -120;

    static final int STORE_UNAVAILABLE = -130;
    static final int STORE_PRODUCTS = -131;
    static final int STORE_PURCHASED = -136;
    static final int STORE_FAILED = -137;
    static final int SIGNED_IN = -141;

    static final int FILE_OK = 0;
    static final int FILE_NOT_FOUND = -110;
    static final int FILE_UNREADABLE = -112;
    static final int FILE_EXTRACT_FAILED = -121;

    private final PrintStream out;
    private final HttpClient http;
    private final Map<String, String[]> products = new LinkedHashMap<>();  // id -> title, price
    private volatile int signedState;
    private volatile String playerId = "";

    public DesktopHost() {
        this(System.out);
    }

    public DesktopHost(PrintStream out) {
        this.out = out;
        this.http = HttpClient.newBuilder().connectTimeout(Duration.ofSeconds(10)).build();
    }

    /** Offers a product in the sandbox store. */
    public synchronized void addProduct(String identifier, String title, String price) {
        products.put(identifier, new String[] {title, price});
    }

    @Override
    public void setNetworkDelegate(long delegate) {}

    @Override
    public void setFileDelegate(long delegate) {}

    @Override
    public void setStoreDelegate(long delegate) {}

    @Override
    public void setGameServiceDelegate(long delegate) {}

    @Override
    public void signIn(boolean interactive) {
        playerId = "local-" + System.getProperty("user.name", "player");
        signedState = 1;
        ZUNInterface.answerGameService("_game_service", SIGNED_IN, "");
    }

    @Override
    public int isSigned() {
        return signedState;
    }

    @Override
    public String getPlayerId() {
        return playerId;
    }

    @Override
    public String getPlayerName() {
        return signedState == 1 ? System.getProperty("user.name", "Player") : "";
    }

    @Override
    public void requestIdentityToken(String nonce) {
        // This reference host has no game service that signs identity tokens.
        ZUNInterface.answerGameService("identityToken", -147, "");
    }

    @Override
    public void openUrl(String url) {
        out.println("[open] " + url);
    }

    @Override
    public void showDialog(String tag, String title, String message, String buttons,
            long delegate) {
        String[] labels = buttons.split(",", -1);
        synchronized (out) {
            out.println("[alert " + tag + "] " + title);
            out.println("  " + message);
            for (int i = 0; i < labels.length; ++i) {
                out.println("  " + (i + 1) + ") " + labels[i]);
            }
        }
        Thread reader = new Thread(() -> {
            int index = readButtonNumber(System.in, labels.length);
            if (index >= 0) {
                ZUNInterface.answerDialog(tag, index, "", delegate);
            }
        }, "alert " + tag);
        reader.setDaemon(true);
        reader.start();
    }

    @Override
    public void showEditDialog(String tag, String title, String message, String buttons,
            String text, int a, int b, int c, long delegate) {
        showDialog(tag, title, message + " [" + text + "]", buttons, delegate);
    }

    /** The zero-based index of a button number read from the input, or -1 at its end. */
    static int readButtonNumber(InputStream in, int count) {
        BufferedReader lines = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8));
        try {
            for (String line; (line = lines.readLine()) != null;) {
                try {
                    int number = Integer.parseInt(line.trim());
                    if (number >= 1 && number <= count) {
                        return number - 1;
                    }
                } catch (NumberFormatException ignored) {
                    // Not a number: ask again.
                }
            }
        } catch (IOException ignored) {
            // No input: the alert stays unanswered.
        }
        return -1;
    }

    @Override
    public void logEvent(String name) {
        out.println("[event] " + name);
    }

    @Override
    public void logEvent(String name, double value) {
        out.println("[event] " + name + " " + value);
    }

    @Override
    public void logEvent(String name, String params) {
        out.println("[event] " + name + " " + params);
    }

    @Override
    public void logEvent(String name, String params, double value) {
        out.println("[event] " + name + " " + params + " " + value);
    }

    @Override
    public void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option) {
        HttpRequest built;
        try {
            built = buildRequest(url, headers, postData, contentType);
        } catch (IllegalArgumentException refused) {
            ZUNInterface.answerRequest(tag, BAD_REQUEST, "", "{}", "");
            return;
        }
        http.sendAsync(built, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8))
                .whenComplete((response, failure) -> {
                    if (failure != null) {
                        ZUNInterface.answerRequest(tag, codeForFailure(failure), "", "{}", "");
                        return;
                    }
                    String prefix =
                            response.headers().firstValue("X-Zun-Hash-Prefix").orElse("");
                    ZUNInterface.answerRequest(tag, codeForStatus(response.statusCode()),
                            response.body(), headersJson(response.headers().map()), prefix);
                });
    }

    static HttpRequest buildRequest(String url, String headers, String postData,
            String contentType) {
        URI uri = URI.create(url);
        String scheme = uri.getScheme();
        if (scheme == null || !(scheme.equals("http") || scheme.equals("https"))) {
            throw new IllegalArgumentException("not an http or https URL");
        }
        HttpRequest.Builder builder = HttpRequest.newBuilder(uri).timeout(Duration.ofSeconds(20));
        if (!headers.isEmpty()) {
            int at = headers.indexOf('@');
            if (at <= 0) {
                throw new IllegalArgumentException("malformed header");
            }
            builder.header(headers.substring(0, at), headers.substring(at + 1));
        }
        if (postData.isEmpty()) {
            builder.GET();
        } else {
            String type = contentType;
            if (type.length() >= 2 && type.startsWith("|") && type.endsWith("|")) {
                type = type.substring(1, type.length() - 1);
            }
            if (!type.isEmpty()) {
                builder.header("Content-Type", type);
            }
            builder.POST(HttpRequest.BodyPublishers.ofString(postData, StandardCharsets.UTF_8));
        }
        return builder.build();
    }

    static int codeForStatus(int status) {
        if (status >= 200 && status < 300) {
            return OK;
        }
        return status == 503 ? MAINTENANCE : HTTP_STATUS;
    }

    static int codeForFailure(Throwable failure) {
        Throwable cause = failure instanceof CompletionException && failure.getCause() != null
                ? failure.getCause()
                : failure;
        if (cause instanceof HttpConnectTimeoutException || cause instanceof HttpTimeoutException) {
            return TIMED_OUT;
        }
        if (cause instanceof UnknownHostException) {
            return HOST_NOT_FOUND;
        }
        if (cause instanceof ConnectException) {
            return CONNECT_FAILED;
        }
        return TRANSFER_FAILED;
    }

    /** The response headers as a JSON object, the first value of each name. */
    static String headersJson(Map<String, List<String>> headers) {
        StringBuilder json = new StringBuilder("{");
        for (Map.Entry<String, List<String>> header : headers.entrySet()) {
            if (header.getKey() == null || header.getValue().isEmpty()) {
                continue;
            }
            if (json.length() > 1) {
                json.append(',');
            }
            appendJsonString(json, canonicalName(header.getKey()));
            json.append(':');
            appendJsonString(json, header.getValue().get(0));
        }
        return json.append('}').toString();
    }

    // java.net.http gives header names in lower case; the game reads "X-Zun-Hash".
    static String canonicalName(String name) {
        StringBuilder canonical = new StringBuilder(name.length());
        boolean upper = true;
        for (char c : name.toCharArray()) {
            canonical.append(upper ? Character.toUpperCase(c) : c);
            upper = c == '-';
        }
        return canonical.toString();
    }

    static void appendJsonString(StringBuilder json, String text) {
        json.append('"');
        for (char c : text.toCharArray()) {
            switch (c) {
                case '"' -> json.append("\\\"");
                case '\\' -> json.append("\\\\");
                case '\n' -> json.append("\\n");
                case '\r' -> json.append("\\r");
                case '\t' -> json.append("\\t");
                default -> {
                    if (c < 0x20) {
                        json.append(String.format("\\u%04x", (int) c));
                    } else {
                        json.append(c);
                    }
                }
            }
        }
        json.append('"');
    }

    @Override
    public void unzipFile(String path) {
        Thread worker = new Thread(() -> {
            int code = unzipBeside(Path.of(path));
            ZUNInterface.answerUnzip(path, code, "");
        }, "unzip");
        worker.setDaemon(true);
        worker.start();
    }

    /** Unpacks the archive into its own folder, refusing entries that would land outside it. */
    static int unzipBeside(Path archive) {
        if (!Files.isRegularFile(archive)) {
            return FILE_NOT_FOUND;
        }
        Path folder = archive.toAbsolutePath().getParent().normalize();
        try (ZipInputStream zip = new ZipInputStream(Files.newInputStream(archive))) {
            boolean any = false;
            for (ZipEntry entry; (entry = zip.getNextEntry()) != null;) {
                any = true;
                Path target = folder.resolve(entry.getName()).normalize();
                if (!target.startsWith(folder)) {
                    return FILE_EXTRACT_FAILED;
                }
                if (entry.isDirectory()) {
                    Files.createDirectories(target);
                } else {
                    Files.createDirectories(target.getParent());
                    Files.copy(zip, target, StandardCopyOption.REPLACE_EXISTING);
                }
            }
            return any ? FILE_OK : FILE_UNREADABLE;
        } catch (IOException failed) {
            return FILE_UNREADABLE;
        }
    }

    @Override
    public boolean deleteFile(String path) {
        try {
            Path file = Path.of(path);
            return Files.isRegularFile(file) && Files.deleteIfExists(file);
        } catch (IOException | RuntimeException failed) {
            return false;
        }
    }

    @Override
    public synchronized void fetchProductInformation() {
        if (products.isEmpty()) {
            ZUNInterface.answerStore("_store", STORE_UNAVAILABLE, "");
            return;
        }
        StringBuilder json = new StringBuilder("{\"products\":[");
        boolean first = true;
        for (Map.Entry<String, String[]> product : products.entrySet()) {
            if (!first) {
                json.append(',');
            }
            first = false;
            json.append("{\"title\":");
            appendJsonString(json, product.getValue()[0]);
            json.append(",\"price\":");
            appendJsonString(json, product.getValue()[1]);
            json.append(",\"identifier\":");
            appendJsonString(json, product.getKey());
            json.append('}');
        }
        ZUNInterface.answerStore("_store", STORE_PRODUCTS, json.append("]}").toString());
    }

    @Override
    public synchronized void buy(String identifier) {
        if (!products.containsKey(identifier)) {
            ZUNInterface.answerStore("_store", STORE_FAILED, "");
            return;
        }
        StringBuilder json = new StringBuilder("{\"identifier\":");
        appendJsonString(json, identifier);
        ZUNInterface.answerStore("_store", STORE_PURCHASED, json.append('}').toString());
    }
}
