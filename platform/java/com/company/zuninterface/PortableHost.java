package com.company.zuninterface;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.ConnectException;
import java.net.HttpURLConnection;
import java.net.SocketTimeoutException;
import java.net.URI;
import java.net.UnknownHostException;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * A host written only with what a phone's Java has: requests through
 * java.net.HttpURLConnection on a small pool of java.util.concurrent threads, the rest as
 * {@link SandboxHost}. The phone's own host replaces the alerts, store and game service.
 */
public class PortableHost extends SandboxHost {
    static final int CONNECT_TIMEOUT_MS = 10_000;
    static final int READ_TIMEOUT_MS = 20_000;

    private final ExecutorService requests = Executors.newFixedThreadPool(4, work -> {
        Thread thread = new Thread(work, "zun-request");
        thread.setDaemon(true);
        return thread;
    });

    public PortableHost() {
        this(System.out);
    }

    public PortableHost(PrintStream out) {
        super(out);
    }

    @Override
    public void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option) {
        URI uri;
        String[] header;
        try {
            uri = checkedUri(url);
            header = headerOf(headers);
        } catch (IllegalArgumentException refused) {
            ZUNInterface.answerRequest(tag, BAD_REQUEST, "", "{}", "");
            return;
        }
        requests.execute(() -> send(tag, uri, header, postData, contentTypeOf(contentType)));
    }

    private static void send(String tag, URI uri, String[] header, String postData, String type) {
        HttpURLConnection connection = null;
        try {
            connection = (HttpURLConnection) uri.toURL().openConnection();
            connection.setConnectTimeout(CONNECT_TIMEOUT_MS);
            connection.setReadTimeout(READ_TIMEOUT_MS);
            connection.setUseCaches(false);
            if (header != null) {
                connection.setRequestProperty(header[0], header[1]);
            }
            if (!postData.isEmpty()) {
                byte[] body = postData.getBytes(StandardCharsets.UTF_8);
                connection.setRequestMethod("POST");
                connection.setDoOutput(true);
                connection.setFixedLengthStreamingMode(body.length);
                if (!type.isEmpty()) {
                    connection.setRequestProperty("Content-Type", type);
                }
                try (OutputStream out = connection.getOutputStream()) {
                    out.write(body);
                }
            }
            int status = connection.getResponseCode();
            InputStream stream = status >= 400 ? connection.getErrorStream()
                                               : connection.getInputStream();
            String body = stream == null ? "" : readAll(stream);
            String prefix = connection.getHeaderField("X-Zun-Hash-Prefix");
            ZUNInterface.answerRequest(tag, codeForStatus(status), body,
                    headersJson(connection.getHeaderFields()), prefix == null ? "" : prefix);
        } catch (IOException | RuntimeException failure) {
            ZUNInterface.answerRequest(tag, codeForFailure(failure), "", "{}", "");
        } finally {
            if (connection != null) {
                connection.disconnect();
            }
        }
    }

    static String readAll(InputStream stream) throws IOException {
        try (InputStream in = stream) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0;) {
                bytes.write(buffer, 0, n);
            }
            return bytes.toString(StandardCharsets.UTF_8.name());
        }
    }

    static int codeForFailure(Exception failure) {
        if (failure instanceof SocketTimeoutException) {
            return TIMED_OUT;
        }
        if (failure instanceof UnknownHostException) {
            return HOST_NOT_FOUND;
        }
        if (failure instanceof ConnectException) {
            return CONNECT_FAILED;
        }
        return TRANSFER_FAILED;
    }
}
