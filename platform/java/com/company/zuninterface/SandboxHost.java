package com.company.zuninterface;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;

/**
 * What the reference hosts share, written only with classes a phone's Java has: alerts on
 * standard output (answered by a button number on standard input), links and analytics printed,
 * a store that sells for nothing, a local game-service account, unzipping and deleting files,
 * and the rules of the request arguments and answers. The hosts add how requests travel
 * ({@link DesktopHost}, {@link PortableHost}). A template for a phone build, not a second game.
 */
public abstract class SandboxHost implements Host {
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
    private final Map<String, String[]> products = new LinkedHashMap<>();  // id -> title, price
    private volatile int signedState;
    private volatile String playerId = "";

    protected SandboxHost(PrintStream out) {
        this.out = out;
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

    /** The URL of a request: http or https only, else IllegalArgumentException. */
    static URI checkedUri(String url) {
        URI uri = URI.create(url);
        String scheme = uri.getScheme();
        if (scheme == null || !(scheme.equals("http") || scheme.equals("https"))) {
            throw new IllegalArgumentException("not an http or https URL");
        }
        return uri;
    }

    /** The one header of a request ("name@value") as name and value; null for none. */
    static String[] headerOf(String headers) {
        if (headers.isEmpty()) {
            return null;
        }
        int at = headers.indexOf('@');
        if (at <= 0) {
            throw new IllegalArgumentException("malformed header");
        }
        return new String[] {headers.substring(0, at), headers.substring(at + 1)};
    }

    /** The content type between its two bars ("|type|"), or as given. */
    static String contentTypeOf(String contentType) {
        if (contentType.length() >= 2 && contentType.startsWith("|") && contentType.endsWith("|")) {
            return contentType.substring(1, contentType.length() - 1);
        }
        return contentType;
    }

    static int codeForStatus(int status) {
        if (status >= 200 && status < 300) {
            return OK;
        }
        return status == 503 ? MAINTENANCE : HTTP_STATUS;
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

    // Header names may arrive in lower case; the game reads "X-Zun-Hash".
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
